// Pieces the scene benchmarks share: loading a built scene on the current resource device,
// and measuring one object's draw on headless GL at 1920 x 1080 against one full-screen
// textured quad (the counter "ratio" is the draw's time over the quad's).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VQ_ABObj_Constructor;
class VQ_SlideShow_Light;
namespace gfx {
class Device;
}

namespace bench {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since);

// resources/scenes/black.png of the source tree.
std::string BlackPicture();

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
