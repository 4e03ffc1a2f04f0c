// Cost of the 3D mesh objects on the null device: a steady frame (Update, which runs
// UpdateWorld through every controller, and Draw, the recorded mesh draws) per instance, with
// the heap allocations such a frame makes. The clock reads the wall clock in each hand.
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/mesh/VQ_ClockConstructor.h"
#include "tests/particles/AllocationCounter.h"

namespace {

// A recording device without trace or pixels, a document of 1920 x 1080 and a 2D light,
// current on this thread.
struct Rig {
  Rig() {
    RegisterAllSceneClasses();
    gfx::PresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    gfx::NullOptions options;
    options.trace = false;
    options.pixels = false;
    device = gfx::Device::CreateNull(params, options);
    SetResourceDevice(device.get());
    CurrentDocResManagerSlot() = &manager;
    CurrentRenderContextSlot() = &context;
    manager.SceneFrame().width = 1920;
    manager.SceneFrame().height = 1080;
    light = std::make_unique<VQ_2D_Light>();
    light->CreateDeviceObjects();
  }
  ~Rig() {
    light.reset();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
  }
  std::unique_ptr<gfx::Device> device;
  VQ_DocResManager manager;
  ZQK_RenderContext context;
  std::unique_ptr<VQ_2D_Light> light;
};

// Frames of a render object after ten to settle; `instances` for the per-instance figure.
void SteadyFrames(benchmark::State& state, ZQK_RenderObj& object, VQ_2D_Light& light,
                  unsigned instances) {
  double t = 0.0;
  for (int i = 0; i < 10; ++i) object.Update(t += 1.0 / 60.0);
  const long before = AllocationCount();
  for (auto _ : state) {
    object.Update(t += 1.0 / 60.0);
    object.Draw(&light);
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
  state.counters["ns_per_instance"] = benchmark::Counter(
      static_cast<double>(instances) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One clock with our library's mesh, dial and hands.
void ClockFrame(benchmark::State& state) {
  Rig rig;
  VQ_ClockConstructor clock;
  std::unique_ptr<ZQK_RenderObj> object(clock.CreateRenderObject());
  SteadyFrames(state, *object, *rig.light, 1);
}
BENCHMARK(ClockFrame);

}  // namespace
