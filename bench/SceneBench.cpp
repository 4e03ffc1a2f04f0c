// Cost of scenes: loading a scene that embeds 20 MB of pictures, reading only (no device: the
// pictures stay undecoded) against reading and decoding (recording device: every picture is
// decoded and uploaded); and one frame of a one-slide scene at 1920x1080 on the recording
// device and on the headless GL device (compare with gfx_bench's FullScreenQuad).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

const std::filesystem::path kPicture = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

std::filesystem::path SaveScene(const std::vector<uint8_t>& bytes, const char* name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("glimvane_bench_" + std::to_string(::getpid()) + name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Copies of the picture under distinct names, one per slide, until 20 MB are embedded.
const std::filesystem::path& TwentyMegabyteScene() {
  static const std::filesystem::path path = [] {
    const auto size = std::filesystem::file_size(kPicture);
    const int copies = static_cast<int>((20u << 20) / size) + 1;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("glimvane_bench_pics_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < copies; ++i) {
      files.push_back(dir / ("picture" + std::to_string(i) + ".jpg"));
      std::filesystem::copy_file(kPicture, files.back(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      for (const auto& f : files) scenebuild::AddPictureSlide(show, u"Slide", f);
    });
    std::filesystem::remove_all(dir);
    return SaveScene(bytes, "_20mb.zeq");
  }();
  return path;
}

void LoadOnce(const std::filesystem::path& path) {
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(path));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  show.reset();
  delete manager;
  CurrentDocResManagerSlot() = nullptr;
}

void LoadScene20MB(benchmark::State& state) {
  RegisterSlideClasses();
  const auto& path = TwentyMegabyteScene();
  std::unique_ptr<gfx::Device> device;
  if (state.range(0) != 0) {
    gfx::PresentParams p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    device = gfx::Device::CreateNull(p);
  }
  SetResourceDevice(device.get());
  for (auto _ : state) LoadOnce(path);
  SetResourceDevice(nullptr);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
  state.SetLabel(state.range(0) != 0 ? "read + decode (recording device)" : "read only");
}
BENCHMARK(LoadScene20MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of the demo-like scene (one slide, a 2560x1600 picture, a moving camera).
void Frame(benchmark::State& state, gfx::Device& device, bool gl) {
  RegisterSlideClasses();
  static const std::filesystem::path scene = SaveScene(
      scenebuild::BuildDemoScene(kPicture), "_frame.zeq");
  SetResourceDevice(&device);
  SetOffscreenSizeHint({1920, 1080, 1});
  auto context = std::make_unique<ZQK_RenderContext>();
  context->picturePosition = 2;
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(scene));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  show->SetRenderContext(context.release());
  show->PrepareSlides();
  show->Update(0.0);
  double t = 0.0;
  for (auto _ : state) {
    t += 1.0 / 60.0;
    show->Update(t);
    device.BeginScene();
    device.Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    show->Render(false);
    device.EndScene();
    device.Present();
    if (gl) glFinish();
    if (!gl) device.GetTrace().Clear();
  }
  show.reset();
  delete manager;
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
}

void FrameNull1080p(benchmark::State& state) {
  gfx::PresentParams p;
  p.backBufferWidth = 1920;
  p.backBufferHeight = 1080;
  auto device = gfx::Device::CreateNull(p);
  Frame(state, *device, false);
}
BENCHMARK(FrameNull1080p)->Unit(benchmark::kMicrosecond);

void FrameHeadless1080p(benchmark::State& state) {
  auto context = gfx::gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return;
  }
  gfx::PresentParams p;
  p.backBufferWidth = 1920;
  p.backBufferHeight = 1080;
  auto device = gfx::gl::CreateDevice(context, p);
  Frame(state, *device, true);
}
BENCHMARK(FrameHeadless1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
