// Cost of the generator bases: a steady frame of 10,000 trail particles (three rules each)
// stepped and written into a layer on the null device, with the heap allocations such a frame
// makes; layer rebuilds while a count ramps from 1 to 16384 quads; and on the headless GL
// context at 1920x1080 the single-layer pass with Compose, next to one full-screen textured
// quad (the counter "ratio" is the pass's time over the quad's). For the concrete generators:
// the engine's CPU per frame of the generators scene on the null device, steady frames of
// 10,000 falling stars and trails or firework sparks, the largest bolt a file may ask for, and
// the two-mask pass of effect 4071 and the plant's sway pass at 1920x1080 next to the same
// quad.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "generators/VQ_BrownAnimation.h"
#include "generators/VQ_FallingStars.h"
#include "generators/VQ_Firework.h"
#include "generators/VQ_LightningGN.h"
#include "generators/VQ_Plant.h"
#include "generators/VQ_RadialRays.h"
#include "generators/base/VQ_ParticleGenerator.h"
#include "generators/base/VQ_ParticlesObj.h"
#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/timing/ZQK_Timing.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "host/render/ZQK_RenderContext.h"
#include "tests/generators/SquareGenerator.h"
#include "tools/scenebuild/FirstGenerators.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "bench/BenchGl.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A generator that only holds particles; its render object gets one layer.
class TrailGenerator : public VQ_ParticleGenerator {
 public:
  void Render(VQ_2D_Light*, VQ_ParticlesObj*) override {}
  void AttachRenderObject(VQ_ParticlesObj* object) override { object->SetLayerCount(1); }
  VQ_ParticleGenerator* Clone() const override { return new TrailGenerator(*this); }
};

std::unique_ptr<gfx::Device> NullDevice() { return bench::NullDevice(64, 64); }

// Step and write of 10,000 particles with an age limit, a fade and a motion rule.
void TrailFrame(benchmark::State& state) {
  auto device = NullDevice();
  SetResourceDevice(device.get());
  {
    VQ_ParticlesObj object(new TrailGenerator());
    auto& g = *object.Generator();
    for (int i = 0; i < 10000; ++i) {
      VQ_GenParticle p(static_cast<float>(i % 100), static_cast<float>(i / 100), 0);
      p.AddRule(PAgeConst{1e9f});
      p.AddRule(PFade{kGenOpacity, 0.0f, 1e9f, -1.0f});
      p.AddRule(PKinetic{{1, 2, 0}, {0, 0.5f, 0}});
      g.active.push_back(p);
    }
    auto frame = [&] {
      StepParticleList(1.0f / 60.0f, g.active);
      object.SetQuadCount(0, static_cast<int>(g.active.size()));
      if (!object.LockLayer(0)) return;
      for (size_t i = 0; i < g.active.size(); ++i)
        object.WriteSquareParticle(0, static_cast<int>(i), g.active[i], 8, 1, 0xFFFFFFFFu);
      object.UnlockLayer(0);
    };
    frame();  // grows the layer once
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) frame();
    g_counting = false;
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_allocations.load()) / static_cast<double>(state.iterations()));
    // Seconds per live particle per frame (shown with an SI prefix: 20n is 20 ns).
    state.counters["per_particle"] = benchmark::Counter(
        10000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  SetResourceDevice(nullptr);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(TrailFrame)->Unit(benchmark::kMicrosecond);

// A count ramping 1, 2, ..., 16384: the layer rebuilds only when it doubles.
void RampRebuilds(benchmark::State& state) {
  auto device = NullDevice();
  SetResourceDevice(device.get());
  long rebuilds = 0;
  for (auto _ : state) {
    VQ_ParticlesObj object(new TrailGenerator());
    int capacity = 0;
    for (int n = 1; n <= 16384; ++n) {
      object.SetQuadCount(0, n);
      const int now = object.GetLayer(0).QuadCapacity();
      if (now != capacity) ++rebuilds;
      capacity = now;
    }
  }
  state.counters["rebuilds_per_ramp"] =
      benchmark::Counter(static_cast<double>(rebuilds) / static_cast<double>(state.iterations()));
  SetResourceDevice(nullptr);
}
BENCHMARK(RampRebuilds)->Unit(benchmark::kMillisecond);

// ---- GL ----

// The single-layer pass (a mask of `count` squares) and Compose in normal mode, through our
// library's effect, at 1920 x 1080.
void SingleLayerPassGl(benchmark::State& state) {
  test::SquareGenerator::Register();
  const auto count = static_cast<int>(state.range(0));
  bench::ObjectDrawGl(state, bench::BlackPicture(), [&] {
    auto* g = new test::SquareGenerator();
    g->centre.value = {960, 540, 0};
    g->count = count;
    g->half = 6;
    g->primary.alpha.SetValue(50, nullptr);
    g->images.push_back(scenebuild::EmbeddedImageLink(bench::BlackPicture()));
    g->effectLink = scenebuild::LibraryEffectLink(4011);
    return g;
  });
}
// Argument: squares in the mask.
BENCHMARK(SingleLayerPassGl)->Arg(1)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the air brushes, lightning, falling stars, fireworks and smoke ----


// The engine's CPU time for one frame of the generators scene (every sprite generator we have)
// on the null device: update at 60 frames a second and render.
void GeneratorsSceneFrame(benchmark::State& state) {
  auto device = NullDevice();
  SetResourceDevice(device.get());
  std::vector<uint8_t> bytes;
  try {
    bytes = scenebuild::BuildGeneratorsScene(bench::BlackPicture());
  } catch (const VQ_Error& e) {
    SetResourceDevice(nullptr);
    state.SkipWithError(e.Describe().c_str());
    return;
  }
  {
    std::unique_ptr<VQ_SlideShow_Light> show = bench::LoadBenchScene(state, bytes);
    std::unique_ptr<VQ_DocResManager> manager(CurrentDocResManagerSlot());
    if (show) {
      double t = 0;
      for (int i = 0; i < 120; ++i) show->Update(static_cast<float>(t += 1.0 / 60.0));
      for (auto _ : state) {
        show->Update(static_cast<float>(t += 1.0 / 60.0));
        device->BeginScene();
        show->Render(false);
        device->EndScene();
      }
    }
    show.reset();
    manager.reset();
    CurrentDocResManagerSlot() = nullptr;
  }
  SetResourceDevice(nullptr);
}
BENCHMARK(GeneratorsSceneFrame)->Unit(benchmark::kMicrosecond);

// A timeline that stays on with a cycle of the given length.
class BenchTimeline : public ZQK_Timing {
 public:
  explicit BenchTimeline(float cycle) : cycle_(cycle) {}
  float GetCycleLength() const override { return cycle_; }

 private:
  float cycle_;
};

// A steady frame of 10,000 live particles: falling stars (5,000 stars with 5,000 trails, five
// and three rules each, four layers) or fireworks (10,000 sparks of one burst, two layers),
// stepped and laid out; with the heap allocations such a frame makes.
void StarsAndSparksFrame(benchmark::State& state) {
  auto device = NullDevice();
  SetResourceDevice(device.get());
  const bool sparks = state.range(0) != 0;
  std::unique_ptr<VQ_ParticlesObj> object;
  if (sparks) {
    VQ_FireworkSimple g;
    g.sparksPerBurst.value = 10000;
    g.sparkSize.value = 6;
    g.burstSpeed.SetValue(1, nullptr);
    g.emitterSpeed.SetValue(50, nullptr);
    object = std::make_unique<VQ_ParticlesObj>(g.Clone());
    auto& f = *static_cast<VQ_FireworkSimple*>(object->Generator());
    f.timing.value = 1;
    f.timing.SetTiming(new BenchTimeline(1e9f));  // one burst that lives for ever
  } else {
    VQ_FallingStars g;
    g.starSize.value = 6;
    object = std::make_unique<VQ_ParticlesObj>(g.Clone());
    auto& s = *static_cast<VQ_FallingStars*>(object->Generator());
    for (int i = 0; i < 5000; ++i) {
      VQ_GenParticle star(static_cast<float>(i % 100), static_cast<float>(i / 100), 0);
      star.AddRule(PAgeConst{1e9f});
      star.AddRule(PKinetic{{0, 8, 0}, {}});
      star.AddRule(PFade{kGenOpacity, 0.0f, 1.0f, 1.0f});
      star.AddRule(PSpin{0.5f});
      star.AddRule(PFade{kGenOpacity, 1e8f, 1e9f, -1.0f});
      s.stored.push_back(star);
      VQ_GenParticle trail = star;
      trail.ClearRules();
      trail.AddRule(PAgeConst{1e9f});
      trail.AddRule(PFade{kGenOpacity, 0.0f, 1e9f, -1.0f});
      trail.AddRule(PKinetic{{1, 1, 0}, {}});
      s.active.push_back(trail);
    }
  }
  double t = 0;
  for (int i = 0; i < 3; ++i) object->Update(static_cast<float>(t += 1.0 / 60.0));  // grows the layers
  const auto live = [&] {
    const VQ_ParticleGenerator& g = *object->Generator();
    return static_cast<double>(g.stored.size() + g.active.size());
  };
  const double count = live();
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) object->Update(static_cast<float>(t += 1.0 / 60.0));
  g_counting = false;
  state.counters["live"] = live();
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(g_allocations.load()) / static_cast<double>(state.iterations()));
  state.counters["per_particle"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  object.reset();
  SetResourceDevice(nullptr);
}
// Argument: 0 falling stars, 1 fireworks.
BENCHMARK(StarsAndSparksFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A bolt of 10 passes with 1024 branches of each level (the largest the file may ask for).
void BoltGeneration(benchmark::State& state) {
  VQ_LightningGN g;
  g.end.value = {1000, 400, 0};
  g.subdivisions.value = 10;
  g.jaggedness.SetValue(50, nullptr);
  g.branchLength.SetValue(50, nullptr);
  g.branchAngle.SetValue(40, nullptr);
  g.branches.value = g.subBranches.value = g.twigs.value = 1024;
  for (auto _ : state) {
    g.GenerateBolt();
    benchmark::DoNotOptimize(g.bolt.data());
  }
  state.counters["points"] = static_cast<double>(g.PointCount());
}
BENCHMARK(BoltGeneration)->Unit(benchmark::kMillisecond);

// A steady frame of 10,000 Brownian pictures (frames, drift, count kept, layout) on the null
// device, with the heap allocations such a frame makes.
void BrownianFrame(benchmark::State& state) {
  auto device = NullDevice();
  SetResourceDevice(device.get());
  {
    VQ_BrownAnimation g;
    g.count.value = 10000;
    g.region.SetFromSize(1920, 1080, {960, 540, 0});
    g.keepId = true;
    g.driftSpeed.SetValue(25, nullptr);
    g.pictureSize.SetValue(100, nullptr);
    VQ_ParticlesObj object(g.Clone());
    double t = 0;
    for (int i = 0; i < 3; ++i) object.Update(t += 1.0 / 60.0);  // fills the list, grows the layer
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) object.Update(t += 1.0 / 60.0);
    g_counting = false;
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_allocations.load()) / static_cast<double>(state.iterations()));
    state.counters["per_picture"] = benchmark::Counter(
        10000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  SetResourceDevice(nullptr);
}
BENCHMARK(BrownianFrame)->Unit(benchmark::kMicrosecond);

// 1000 irregular rays laid out (as before every draw) on the null device.
void RaysLayout(benchmark::State& state) {
  auto device = NullDevice();
  SetResourceDevice(device.get());
  {
    VQ_RadialRays g;
    g.rayCount.value = 1000;
    g.rayLength.value = 400;
    g.rayWidth.value = 8;
    g.irregular.value = 1;
    g.seed.value = 5;
    g.irregularity.SetValue(50, nullptr);
    g.keepId = true;
    VQ_ParticlesObj object(g.Clone());
    auto& rays = *static_cast<VQ_RadialRays*>(object.Generator());
    double t = 0;
    object.Update(t);
    for (auto _ : state) {
      object.Update(t += 1.0 / 60.0);
      rays.LayOutRays(&object);
    }
    state.counters["per_ray"] = benchmark::Counter(
        1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
  SetResourceDevice(nullptr);
}
BENCHMARK(RaysLayout)->Unit(benchmark::kMicrosecond);

// The two-mask pass of effect 4071 (the generators scene's lightning, its masks cleared and
// drawn, then "Main").
void TwoMaskPassGl(benchmark::State& state) {
  bench::ObjectDrawGl(state, bench::BlackPicture(), [] { return scenebuild::MakeFirstGenerator(4, {960, 540, 0}); });
}
BENCHMARK(TwoMaskPassGl)->UseManualTime()->Unit(benchmark::kMillisecond);

// The plant's sway pass (effect 4101) over the whole picture.
void PlantPassGl(benchmark::State& state) {
  bench::ObjectDrawGl(state, bench::BlackPicture(), [] {
    auto* plant = new VQ_Plant();
    plant->rectangle.SetFromSize(1920, 1080, {960, 540, 0});
    plant->centre.value = {960, 540, 0};
    plant->keepId = true;
    plant->images.push_back(scenebuild::LibraryImageLink(4102));
    plant->frequency.SetValue(20, nullptr);
    plant->waveMagnitude.SetValue(10, nullptr);
    plant->bendMagnitude.SetValue(40, nullptr);
    plant->effectLink = scenebuild::LibraryEffectLink(VQ_Plant::kPlantEffectId);
    return plant;
  });
}
BENCHMARK(PlantPassGl)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
