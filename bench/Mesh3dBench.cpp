// Cost of the 3D mesh objects: a steady frame (UpdateWorld of every instance and the recorded
// draws) of 100 butterflies and of a clock on the null device, per instance, with the heap allocations such a
// frame makes (goal 0); and on the headless GL context at 1920 x 1080 the butterflies' draw next
// to one full-screen textured quad (the counter "ratio" is their time over the quad's); 2000
// falling leaves on the null device, per leaf.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/FileReader.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/mesh/VQ_3D_in_2D_array.h"
#include "sprites/mesh/VQ_ButterflyConstructor.h"
#include "sprites/mesh/VQ_ClockConstructor.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

// A quiet null device (no trace, no pixels) under the benches' object rig; meshes come from
// our library beside the program.
struct Rig : bench::ObjectRig {
  Rig() : ObjectRig(bench::NullDevice(64, 64, false, false)) {}
};

// One steady frame of `object` per iteration, with the per-instance and allocation counters.
void Frames(benchmark::State& state, ZQK_RenderObj& object, VQ_2D_Light* light, int instances) {
  double t = 0.0;
  for (int i = 0; i < 10; ++i) object.Update(t += 1.0 / 60.0);  // steady before counting
  const long before = AllocationCount();
  for (auto _ : state) {
    object.Update(t += 1.0 / 60.0);
    object.Draw(light);
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
  state.counters["ns_per_instance"] = benchmark::Counter(
      static_cast<double>(instances) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * instances);
}

VQ_ButterflyConstructor* Butterflies(unsigned count) {
  auto* flies = new VQ_ButterflyConstructor();
  flies->instanceCount.value = count;
  flies->size.value = 200;
  return flies;
}

void ButterfliesFrame(benchmark::State& state) {
  Rig rig;
  const auto count = static_cast<unsigned>(state.range(0));
  std::unique_ptr<VQ_ButterflyConstructor> flies(Butterflies(count));
  std::unique_ptr<ZQK_RenderObj> object(flies->CreateRenderObject());
  auto* array = static_cast<VQ_3DObjArray*>(object.get());
  if (array->Entries()[0].MeshGeometry().IsEmpty()) {
    state.SkipWithError("no butterfly meshes (Ulbrame.dll beside the program?)");
    return;
  }
  Frames(state, *object, rig.light.get(), static_cast<int>(count));
}
BENCHMARK(ButterfliesFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

// The bytes of a file of the source tree as a resource item.
VQ_ResourceItem SourceItem(const std::string& relative) {
  std::string bytes;
  base::ReadWholeFile(std::filesystem::path(GLIMVANE_SOURCE_DIR) / relative, bytes);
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
  object->Draw(rig.light.get());  // the light's first mesh draw sets up its state
  Frames(state, *object, rig.light.get(), static_cast<int>(state.range(0)));
}
BENCHMARK(LeavesFrame)->Arg(2000)->Unit(benchmark::kMicrosecond);
// One clock with our library's mesh, dial and hands (each hand reads the wall clock).
void ClockFrame(benchmark::State& state) {
  Rig rig;
  VQ_ClockConstructor clock;
  std::unique_ptr<ZQK_RenderObj> object(clock.CreateRenderObject());
  if (static_cast<VQ_3DObjArray*>(object.get())->Entries()[0].MeshGeometry().IsEmpty()) {
    state.SkipWithError("no clock mesh (Ulbrame.dll beside the program?)");
    return;
  }
  Frames(state, *object, rig.light.get(), 1);
}
BENCHMARK(ClockFrame);

// A dark 1920 x 1080 picture in the temporary folder: the slide, and so the scene frame the
// butterflies fly in, is the screen's size.
std::string ScreenPicture() {
  static const std::string path = [] {
    zeqrender::Picture picture;
    picture.width = 1920;
    picture.height = 1080;
    picture.rgba.assign(size_t{1920} * 1080 * 4, 24);
    const auto file = std::filesystem::temp_directory_path() / "glimvane_mesh3d_bench_screen.png";
    zeqrender::WritePng(file, picture);
    return file.string();
  }();
  return path;
}

// 100 butterflies of size 200 with the meshes scene's wing picture, over a dark slide.
void ButterfliesDrawGl(benchmark::State& state) {
  bench::ObjectDrawGl(state, ScreenPicture(), [] {
    VQ_ButterflyConstructor* flies = Butterflies(100);
    flies->pictureLink = scenebuild::EmbeddedImageLink(
        std::filesystem::path(GLIMVANE_SOURCE_DIR) / "resources/scenes/pictures/butterfly_wing.png");
    return flies;
  });
}
BENCHMARK(ButterfliesDrawGl)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
