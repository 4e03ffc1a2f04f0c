// Cost of the 3D mesh objects on the null device: a steady frame (Update, then the recorded
// draws) per instance, with the heap allocations such a frame makes (goal 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/FileReader.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/mesh/VQ_3D_in_2D_array.h"
#include "tests/particles/AllocationCounter.h"

namespace {

// A recording device (no trace) with a document of 1920 x 1080 and a 2D light, current on this
// thread.
struct Rig {
  Rig() {
    gfx::PresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    gfx::NullOptions options;
    options.trace = false;
    options.pixels = false;
    device = gfx::Device::CreateNull(params, options);
    RegisterAllSceneClasses();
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

// Frames of `object` at 60 per second after a second of warm-up; ns per instance and heap
// allocations per frame as counters.
void SteadyFrames(benchmark::State& state, ZQK_RenderObj& object, VQ_2D_Light& light,
                  double instances) {
  double t = 0.0;
  for (int i = 0; i < 60; ++i) {
    object.Update(t += 1.0 / 60);
    object.Draw(&light);
  }
  long allocations = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    object.Update(t += 1.0 / 60);
    object.Draw(&light);
    allocations += AllocationCount() - before;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["ns_per_instance"] = benchmark::Counter(
      frames * instances, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
}

// The bytes of a file of the source tree as a resource item named after it.
VQ_ResourceItem SourceItem(const std::string& relative) {
  std::string bytes;
  base::ReadWholeFile(std::string(GLIMVANE_SOURCE_DIR) + "/" + relative, bytes);
  VQ_ResourceItem item{u"item"};
  item.SetBytes(bytes.data(), bytes.size());
  return item;
}

// Falling leaves (our leaf mesh and picture), wind and swing on.
void LeavesFrame(benchmark::State& state) {
  Rig rig;
  VQ_3D_in_2D_array_Constructor leaves;
  leaves.meshItem = SourceItem("resources/scenes/meshes/leaf.x");
  leaves.pictureItem = SourceItem("resources/scenes/pictures/leaf.png");
  leaves.leafCount.value = static_cast<unsigned>(state.range(0));
  leaves.leaf.leafSize.value = 36;
  leaves.leaf.drift.value = 40;
  leaves.leaf.windChange.value = 30;
  leaves.leaf.direction.SetAngle(280);
  std::unique_ptr<ZQK_RenderObj> object(leaves.CreateRenderObject());
  SteadyFrames(state, *object, *rig.light, static_cast<double>(state.range(0)));
}
BENCHMARK(LeavesFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
