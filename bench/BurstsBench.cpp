// Cost of the bursts, fountains, splashes and sprays. On the recording device (tracing off): the
// engine's CPU per frame of the whole bursts scene (thirteen systems) at 1920x1080; a fountain
// held at 5,000 live particles, as ns per live particle per frame (Update + Render; goal <= 50
// ns) with the heap allocations per steady frame (goal 0); its 51-step pre-warm. On the headless
// GL device at 1920x1080: one frame of a glow-mode-2 fountain of 5,000 particles against one
// full-screen textured quad measured alternately in the same run, as a ratio.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Random.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/ZQK_BurstPtclSys.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/BurstScenes.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

std::filesystem::path TempPath(const char* name) {
  return std::filesystem::temp_directory_path() /
         ("glimvane_bursts_bench_" + std::to_string(::getpid()) + name);
}

// A plain 640 x 480 picture (the bursts scene's grid) as a PPM file.
std::filesystem::path GridPicture() {
  static const std::filesystem::path path = [] {
    const auto p = TempPath("_grid.ppm");
    std::ofstream out(p, std::ios::binary);
    out << "P6 640 480 255\n";
    const std::string row(640 * 3, '\x20');
    for (int y = 0; y < 480; ++y) out << row;
    return p;
  }();
  return path;
}

// 5,000 live: 2,500 per second living 2 s (range 200 at 100 px/s), rising over the screen.
ZQK_FontainPtclSys* HeldFountain(int glowMode) {
  auto* f = new ZQK_FontainPtclSys();
  f->keepId = true;
  f->emitter.position.value = {960, 900, 0};
  f->rate.rate.SetValue(12500);
  f->speed.SetValue(25);
  f->range.value = 200;
  f->direction.SetValue(90);
  f->direction.spread.value = 60;
  scenebuild::UseOurParticleLook(f->appearance, scenebuild::ParticleShape::kShape1);
  f->appearance.size.Assign(32);
  f->appearance.blendMode.value = 1;
  f->appearance.glowMode.value = glowMode;
  f->appearance.flags = ZQK_ParticleAppearance::kForces;
  f->appearance.gravityMode.value = 1;
  f->appearance.gravity.SetValue(4);
  return f;
}

// The whole bursts scene, after 3 s of frames.
void BurstsSceneFrameNull(benchmark::State& state) {
  base::SRand(1);
  static const auto scene = bench::SaveScene(scenebuild::BuildBurstsScene(GridPicture()), "bursts.zeq");
  auto device = bench::NullDevice(1920, 1080, false, false);  // the engine alone
  bench::SceneFrame frame(*device, scene, false);
  frame.Run(3.0);
  for (auto _ : state) frame.Draw();
}
BENCHMARK(BurstsSceneFrameNull)->Unit(benchmark::kMicrosecond);

// The held fountain alone on a render object, stage as in the player's frame.
struct Held {
  Held() {
    RegisterAllSceneClasses();
    device = bench::NullDevice(1920, 1080, false, false);
    SetResourceDevice(device.get());
    CurrentDocResManagerSlot() = &manager;
    context.sceneWidth = 1920;
    context.sceneHeight = 1080;
    CurrentRenderContextSlot() = &context;
    SetOffscreenSizeHint({1920, 1080, 1});
    light.OnResetDevice();
  }
  ~Held() {
    mech.reset();
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }
  std::unique_ptr<gfx::Device> device;
  VQ_DocResManager manager;
  ZQK_RenderContext context;
  VQ_2D_Light light;
  std::unique_ptr<ZQK_ParticleSystemMech> mech;
};

void FountainHeldAt5000(benchmark::State& state) {
  base::SRand(1);
  Held held;
  ZQK_FontainPtclSys* fountain = HeldFountain(0);
  held.mech.reset(new ZQK_ParticleSystemMech(fountain));  // pre-warmed: 5 s of births
  double t = 0;
  for (int i = 0; i < 120; ++i) held.mech->Update(t += 1.0 / 60);
  long allocations = 0;
  int64_t particles = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    held.mech->Update(t += 1.0 / 60);
    allocations += AllocationCount() - before;
    int counter = 0;
    held.mech->Render(&held.light, &counter);
    particles += static_cast<int64_t>(fountain->particles.size());
  }
  state.SetItemsProcessed(particles);
  state.counters["ns_per_particle"] = benchmark::Counter(
      static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(fountain->particles.size());
}
BENCHMARK(FountainHeldAt5000)->Unit(benchmark::kMicrosecond);

// The 51 steps of 0.1 s that start the held fountain.
void FountainPrewarm(benchmark::State& state) {
  base::SRand(1);
  Held held;
  ZQK_FontainPtclSys* fountain = HeldFountain(0);
  held.mech.reset(new ZQK_ParticleSystemMech(fountain));
  for (auto _ : state) {
    fountain->particles.clear();
    fountain->Reset();
  }
  state.counters["live"] = static_cast<double>(fountain->particles.size());
}
BENCHMARK(FountainPrewarm)->Unit(benchmark::kMillisecond);

// ---- headless GL ----

// The glow-2 fountain's frame over a plain slide against the quad, alternately, each to its
// glFinish. Counters: both times in milliseconds and their ratio.
void GlowFountainToQuad1080p(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  base::SRand(1);
  static const auto scene = bench::SaveScene(
      scenebuild::WriteScene(scenebuild::Form::kCurrent,
                             [](VQ_SlideShow_Light& show) {
                               VQ_SlideContainer* slide =
                                   scenebuild::AddPictureSlide(show, u"Glow", GridPicture());
                               slide->mode = 1;
                               scenebuild::AddObject(*slide, HeldFountain(2));
                             }),
      "bursts_glow.zeq");
  bench::SceneFrame frame(*device, scene, true);
  frame.Run(1.0);
  bench::FullScreenQuad quad(*device);
  double frameMs = 0, quadMs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    frame.Draw();  // to its glFinish
    auto t1 = std::chrono::steady_clock::now();
    quad.Draw();
    auto t2 = std::chrono::steady_clock::now();
    frameMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    quadMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = frameMs / n;
  state.counters["quad_ms"] = quadMs / n;
  state.counters["ratio"] = quadMs > 0 ? frameMs / quadMs : 0.0;
}
BENCHMARK(GlowFountainToQuad1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
