// Cost of the particle tree on the recording device (tracing off): ns per live particle per
// frame (the root's update with every leaf's quads) for a point emitter feeding a point-geometry
// leaf at 10,000 live particles, oscillations off (goal <= 50 ns) and in noise mode (compare),
// with the heap allocations per steady frame as a counter (goal 0); and the engine's CPU time
// for one frame of the tree scene (update and render, the update alone as a counter).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Random.h"
#include "base/VQ_Error.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "particles/tree/ZQK_PSTree_Leaf.h"
#include "particles/tree/ZQK_PSTree_Root.h"
#include "particles/tree/ZQK_PtclSys_Mesh.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/TreeScene.h"

namespace {

std::unique_ptr<gfx::Device> NullDevice() { return bench::NullDevice(1280, 720); }

// A root whose point emitter keeps `count` particles alive (2 s each) under a leaf drawing one
// quad per particle; `noise` puts both oscillations of the leaf's geometry in noise mode.
void Steady(benchmark::State& state, bool noise) {
  RegisterAllSceneClasses();
  base::SRand(1);
  auto device = NullDevice();
  SetResourceDevice(device.get());
  VQ_DocResManager manager;
  CurrentDocResManagerSlot() = &manager;
  ZQK_RenderContext context;
  context.sceneWidth = 1280;
  context.sceneHeight = 720;
  CurrentRenderContextSlot() = &context;
  {
    const int count = static_cast<int>(state.range(0));
    auto* emitter = new ZQK_PSGeomEmit_Point();
    emitter->count.Assign(static_cast<unsigned>(count / 2));
    emitter->lifetime.value = 2.0f;
    emitter->speed.SetValue(40);
    emitter->size.SetValue(100);
    emitter->heading.spread.Assign(360);
    emitter->forces.gravityMode.Assign(1);
    emitter->forces.gravity.SetValue(4);
    auto* geometry = new ZQK_PSGeometry_Point();
    geometry->size.SetValue(100);
    if (noise) {
      geometry->sizeOscillation.mode.Assign(2);
      geometry->opacityOscillation.mode.Assign(2);
    }
    auto* leaf = new ZQK_PSTree_Leaf();
    leaf->geometry = VQ_SafePtr<ZQK_PtclSys_Geometry>(geometry);
    VQ_NamedFileLinkData data;
    data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
    leaf->textureLink.Assign(data);
    leaf->size.Assign(32);
    auto* stem = new ZQK_PSTree_Stem();
    stem->geometry = VQ_SafePtr<ZQK_PtclSys_Geometry>(emitter);
    stem->children.Append(ZQK_NodeHandle(leaf));
    auto root = std::make_unique<ZQK_PSTree_Root>();
    root->position.Assign({640, 360, 0});
    root->children.Append(ZQK_NodeHandle(stem));
    root->AttachPool();
    std::unique_ptr<ZQK_PtclSys_Mesh> mesh(static_cast<ZQK_PtclSys_Mesh*>(root->CreateRenderObject()));
    double t = 0;
    for (int i = 0; i < 180; ++i) mesh->Update(t += 1.0 / 60);
    long allocations = 0;
    int64_t particles = 0;
    for (auto _ : state) {
      const long before = AllocationCount();
      mesh->Update(t += 1.0 / 60);
      allocations += AllocationCount() - before;
      particles += static_cast<int64_t>(geometry->particles.size());
    }
    state.SetItemsProcessed(particles);
    state.counters["ns_per_particle"] = benchmark::Counter(
        static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(geometry->particles.size());
  }
  CurrentRenderContextSlot() = nullptr;
  CurrentDocResManagerSlot() = nullptr;
  SetResourceDevice(nullptr);
}

void TreePointLeaf(benchmark::State& state) { Steady(state, false); }
BENCHMARK(TreePointLeaf)->Arg(10000)->Unit(benchmark::kMicrosecond);
void TreePointLeafNoise(benchmark::State& state) { Steady(state, true); }
BENCHMARK(TreePointLeafNoise)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The engine's CPU time for one frame of the tree scene on the null device: update at 60
// frames a second and render.
void TreeSceneFrame(benchmark::State& state) {
  RegisterAllSceneClasses();
  base::SRand(1);
  auto device = NullDevice();
  SetResourceDevice(device.get());
  std::unique_ptr<VQ_SlideShow_Light> show;
  try {
    const auto bytes = scenebuild::BuildTreeScene(std::string(GLIMVANE_SOURCE_DIR) +
                                                  "/resources/library/pictures/backdrop5.png");
    const auto path = std::filesystem::temp_directory_path() /
                      ("glimvane_tree_bench_" + std::to_string(::getpid()) + ".zeq");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    show.reset(LoadSceneFile(path));
    std::filesystem::remove(path);
  } catch (const VQ_Error& e) {
    SetResourceDevice(nullptr);
    state.SkipWithError(e.Describe().c_str());
    return;
  }
  std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
  show->SetRenderContext(new ZQK_RenderContext());
  show->PrepareSlides();
  double t = 0;
  for (int i = 0; i < 180; ++i) show->Update(static_cast<float>(t += 1.0 / 60.0));
  double updating = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    show->Update(static_cast<float>(t += 1.0 / 60.0));
    updating += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    device->BeginScene();
    show->Render(false);
    device->EndScene();
  }
  // The update alone (the trees' steps and quads); the rest of a frame is mostly the recording
  // device filling its render targets pixel by pixel for the glow and light-map passes.
  state.counters["update_us"] = 1e6 * updating / static_cast<double>(state.iterations());
  show.reset();
  manager.reset();
  CurrentDocResManagerSlot() = nullptr;
  SetResourceDevice(nullptr);
}
BENCHMARK(TreeSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
