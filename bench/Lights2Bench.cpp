// Cost of the water ring's step: the simulation and the vertex pass with the upload into its
// dynamic buffer (recording device: the lock copies into memory), on the default 128 x 72 grid
// and on the largest (65536 vertices), per vertex (counter "ns_per_vertex"). Whole frames of
// the lights are in effect2_bench (Lights2FrameNull, Lights2FrameHeadless1080p).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/Random.h"
#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "screenfx/VQ_RippleSurface.h"

namespace {

void RippleStep(benchmark::State& state) {
  gfx::PresentParams params;
  params.backBufferWidth = 64;
  params.backBufferHeight = 36;
  std::unique_ptr<gfx::Device> device = gfx::Device::CreateNull(params);
  SetResourceDevice(device.get());
  VQ_RippleSurface surface;
  // Column factor 1: 128 x 72 at 16:9; factor 2 on a square: 256 x 256.
  if (state.range(0) == 0)
    surface.SetSize(30 / 0.5625f, 30, 1, 1);
  else
    surface.SetSize(30, 30, 1, 2);
  base::SRand(1);
  surface.Drop();
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 120 == 0) surface.Drop();
    surface.Step({0, 120, 0});
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = surface.vertexCount;
  state.counters["ns_per_vertex"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * surface.vertexCount,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  SetResourceDevice(nullptr);
}
BENCHMARK(RippleStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
