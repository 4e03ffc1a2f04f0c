// Pieces the scene benchmarks share: the devices (headless GL, the recording device), scene
// bytes in a temporary file, a scene loaded and drawn frame by frame as the player draws it,
// and measuring one object's draw on headless GL at 1920 x 1080 against one full-screen
// textured quad (the counter "ratio" is the draw's time over the quad's).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

class VQ_ABObj_Constructor;
class VQ_SlideShow_Light;

namespace bench {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since);

// resources/scenes/black.png of the source tree.
std::string BlackPicture();

// A headless GL device with a width x height back buffer (it holds its context); null, with the
// benchmark skipped, where the machine has no GL 3.3 context.
std::unique_ptr<gfx::Device> HeadlessDevice(benchmark::State& state, uint32_t width,
                                            uint32_t height);
// The recording device with a width x height back buffer; `trace` records every call, `pixels`
// keeps CPU copies of the targets (what the tests that read pixels back pay).
std::unique_ptr<gfx::Device> NullDevice(uint32_t width, uint32_t height, bool trace = false,
                                        bool pixels = true);

// A document of 1920 x 1080 with a 2D light, and `device` (a recording device, as a rule) as
// the resource device, all current on this thread until destruction: the set-up of the benches
// that update and draw render objects one by one.
struct ObjectRig {
  explicit ObjectRig(std::unique_ptr<gfx::Device> d);
  ~ObjectRig();
  ObjectRig(const ObjectRig&) = delete;
  ObjectRig& operator=(const ObjectRig&) = delete;

  std::unique_ptr<gfx::Device> device;
  VQ_DocResManager manager;
  ZQK_RenderContext context;
  std::unique_ptr<VQ_2D_Light> light;
};

// Writes `bytes` to a file of the temporary folder named after the process and `name`; the
// caller removes it (or keeps it for the process's life).
std::filesystem::path SaveScene(const std::vector<uint8_t>& bytes, const std::string& name);

// A scene file loaded and started as the player starts one: `device` becomes the resource
// device and the off-screen size hint the light map's (both undone at destruction), a render
// context that fills the screen, every slide prepared, Update(0). Throws what the loader throws.
class SceneFrame {
 public:
  // `gl`: the device is headless GL, and each frame waits for its work (glFinish).
  SceneFrame(gfx::Device& device, const std::filesystem::path& scene, bool gl,
             uint32_t lightMapWidth = 1920, uint32_t lightMapHeight = 1080);
  ~SceneFrame();
  SceneFrame(const SceneFrame&) = delete;
  SceneFrame& operator=(const SceneFrame&) = delete;

  // One frame 1/60 s after the last: update, clear to black, the show, present; then glFinish
  // on GL, or the trace cleared on a recording device that traces.
  void Draw();
  // Frames until the scene time reaches `seconds`.
  void Run(double seconds);
  // The time the next Draw steps on from.
  void SetTime(double seconds) { t_ = seconds; }

 private:
  gfx::Device& device_;
  bool gl_;
  std::unique_ptr<VQ_SlideShow_Light> show_;
  VQ_DocResManager* manager_ = nullptr;
  double t_ = 0.0;
};

// One full-screen textured quad (a 2048x2048 picture, linear filter, no blending) at 1920 x
// 1080, a frame of its own to glFinish: the yardstick a scene frame is timed against.
class FullScreenQuad {
 public:
  explicit FullScreenQuad(gfx::Device& device);
  void Draw();

 private:
  gfx::Device& device_;
  gfx::Ptr<gfx::Texture> texture_;
};

// One full-screen textured quad at 1920 x 1080, drawn and finished, averaged over `frames`.
double FullScreenQuadSeconds(gfx::Device& device, int frames);

// The scene written to a temporary file, loaded (a scene file's head holds narrow strings,
// which only a file reading reads), prepared and updated once; null with the error in `state`.
std::unique_ptr<VQ_SlideShow_Light> LoadBenchScene(benchmark::State& state,
                                                   const std::vector<uint8_t>& bytes);

// The object `make` gives on a slide (mode 1) over `picture`, drawn each iteration on a
// headless GL device of 1920 x 1080, with "ratio" to FullScreenQuadSeconds.
void ObjectDrawGl(benchmark::State& state, const std::string& picture,
                  const std::function<VQ_ABObj_Constructor*()>& make);

}  // namespace bench
