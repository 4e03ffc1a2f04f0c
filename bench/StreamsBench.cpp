// Cost of the stream, vortex, ray and rain systems. On the recording device (tracing off): one
// frame of the streams scene (engine CPU); ns per live particle per frame (Update + Render) of
// a steady vortex and a steady stream of about 5,000 particles (goal <= 50 ns) with the heap
// allocations per frame (goal 0); a 3,000-drop rain per drop and frame, and its sort-and-sweep
// overlap pass alone; the rain's 150-step pre-warm. On the headless GL device at 1920x1080:
// 200 screen-high rays against one full-screen textured quad, alternately in one run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Random.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/streams/VQ_RainOnGlass.h"
#include "particle_effects/streams/VQ_RayOfLight.h"
#include "particle_effects/streams/VQ_StreamPtclSys.h"
#include "particle_effects/streams/ZQK_VortexPtclSys.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/StreamScenes.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// The engine alone: no trace, no CPU pixel work.
std::unique_ptr<gfx::Device> NullDevice() { return bench::NullDevice(kW, kH, false, false); }

// The thread's document and a render context showing scene pixels 1:1 on a 1920 x 1080 target.
struct Stage {
  explicit Stage(gfx::Device& device) {
    RegisterAllSceneClasses();
    SetResourceDevice(&device);
    CurrentDocResManagerSlot() = &manager;
    context.SetViewRect({0, 0, kW, kH}, {0, 0, kW, kH}, 0);
    context.sceneWidth = kW;
    context.sceneHeight = kH;
    CurrentRenderContextSlot() = &context;
    SetOffscreenSizeHint({kW, kH, 1});
    light.OnResetDevice();
  }
  ~Stage() {
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }
  VQ_DocResManager manager;
  ZQK_RenderContext context;
  VQ_2D_Light light;
};

void Look(ZQK_ParticleAppearance& look, int picture) {
  look.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
  VQ_NamedFileLinkData data;
  data.links.assign(1, VQ_ImageFileLink(picture, kLibraryFileName));
  look.textureLink.Assign(data);
  look.size.Assign(8);
}

// Frames of 1/60 s of a system (no pre-warm), ramped up for `ramp` seconds first; counters: ns
// per live particle (Update + Render), heap allocations per frame of the simulation and the
// quad writing (Update; the effect layer's per-draw bookkeeping is outside it), live particles.
void Steady(benchmark::State& state, ZQK_ParticleSystemCtrl* system, double ramp) {
  auto device = NullDevice();
  Stage stage(*device);
  system->timing.value = 1;
  ZQK_ParticleSystemMech mech(system);
  double t = 0;
  while (t < ramp) mech.Update(t += 1.0 / 60);
  long allocations = 0;
  int64_t particles = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    mech.Update(t += 1.0 / 60);
    allocations += AllocationCount() - before;
    int counter = 0;
    mech.Render(&stage.light, &counter);
    particles += static_cast<int64_t>(system->particles.size());
  }
  state.SetItemsProcessed(particles);
  state.counters["ns_per_particle"] = benchmark::Counter(
      static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(system->particles.size());
}

// About 5,000 particles: 1,000 born a second living 5 s.
void VortexPerParticle(benchmark::State& state) {
  base::SRand(1);
  auto* v = new ZQK_VortexPtclSys();
  v->emitter.position.value = {kW / 2.0f, kH / 2.0f, 0};
  v->rate.rate.SetValue(5000);
  v->speed.SetValue(50);  // 100 px/s
  v->distance.value = 500;
  v->rotation.SetValue(50);
  v->arms.value = 3;
  v->armDirection.spread.value = 20;
  v->armTurn.SetValue(10);
  Look(v->appearance, 2022);
  Steady(state, v, 6.0);
}
BENCHMARK(VortexPerParticle)->Unit(benchmark::kMicrosecond);

void StreamPerParticle(benchmark::State& state) {
  base::SRand(1);
  auto* s = new VQ_StreamPtclSys();
  s->area.SetFromSize(kW * 0.8f, kH * 0.8f, {kW / 2.0f, kH / 2.0f, 0});
  s->rate.rate.SetValue(5000);
  s->lifetime.SetValue(500);
  s->speed.SetValue(50);
  s->speed.jitter.SetValue(30);
  s->spread.SetValue(50);
  Look(s->appearance, 2022);
  Steady(state, s, 6.0);
}
BENCHMARK(StreamPerParticle)->Unit(benchmark::kMicrosecond);

// 3,000 drops over the screen (rate off once they are there; small drops seldom merge).
VQ_RainOnGlass* ThreeThousandDrops() {
  auto* r = new VQ_RainOnGlass();
  r->emitter.geometry.area.SetFromSize(kW, kH, {kW / 2.0f, kH / 2.0f, 0});
  r->emitter.counter.rate.SetValue(15000);  // 3,000 a second
  r->fall.SetValue(40);
  r->direction.SetValue(270);
  Look(r->appearance, 3151);
  r->appearance.size.Assign(4);
  return r;
}

void RainPerDrop(benchmark::State& state) {
  base::SRand(1);
  VQ_RainOnGlass* rain = ThreeThousandDrops();
  // Ramp for one second, then hold the births.
  auto device = NullDevice();
  Stage stage(*device);
  rain->timing.value = 1;
  ZQK_ParticleSystemMech mech(rain);
  double t = 0;
  while (t < 1.0) mech.Update(t += 1.0 / 60);
  rain->emitter.counter.rate.SetValue(0);
  long allocations = 0;
  int64_t drops = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    mech.Update(t += 1.0 / 60);
    allocations += AllocationCount() - before;
    int counter = 0;
    mech.Render(&stage.light, &counter);
    drops += static_cast<int64_t>(rain->particles.size());
  }
  state.counters["ns_per_drop"] = benchmark::Counter(
      static_cast<double>(drops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(rain->particles.size());
}
BENCHMARK(RainPerDrop)->Unit(benchmark::kMicrosecond);

// The overlap pass alone (stable sort by top edge, then the sweep) over the same 3,000 drops.
void RainSortAndSweep(benchmark::State& state) {
  base::SRand(1);
  auto device = NullDevice();
  Stage stage(*device);
  VQ_RainOnGlass* rain = ThreeThousandDrops();
  rain->timing.value = 1;
  ZQK_ParticleSystemMech mech(rain);
  double t = 0;
  while (t < 1.0) mech.Update(t += 1.0 / 60);
  PRA_RainMerge merge;
  for (auto _ : state) CollideParticles(rain->particles, 0.9f * 4.0f, merge);
  state.counters["live"] = static_cast<double>(rain->particles.size());
}
BENCHMARK(RainSortAndSweep)->Unit(benchmark::kMicrosecond);

// The 150 pre-warm steps of a rain of 30 drops a second over the screen.
void RainPrewarm(benchmark::State& state) {
  base::SRand(1);
  auto device = NullDevice();
  Stage stage(*device);
  VQ_RainOnGlass* rain = ThreeThousandDrops();
  rain->emitter.counter.rate.SetValue(150);
  rain->appearance.size.Assign(16);
  rain->timing.value = 1;
  ZQK_ParticleSystemMech mech(rain);
  rain->timing.value = 0;
  for (auto _ : state) {
    rain->particles.clear();
    rain->Reset();
  }
  state.counters["live"] = static_cast<double>(rain->particles.size());
}
BENCHMARK(RainPrewarm)->Unit(benchmark::kMillisecond);

// One frame of the streams scene on the recording device, as the player draws it.
void StreamsSceneFrame(benchmark::State& state) {
  static const std::filesystem::path scene = [] {
    const auto bytes = scenebuild::BuildStreamsScene({});
    const auto path = std::filesystem::temp_directory_path() /
                      ("glimvane_bench_streams_" + std::to_string(::getpid()) + ".zeq");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }();
  base::SRand(1);
  auto device = NullDevice();
  RegisterAllSceneClasses();
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({kW, kH, 1});
  auto context = std::make_unique<ZQK_RenderContext>();
  std::unique_ptr<VQ_SlideShow_Light> show(LoadSceneFile(scene));
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  show->SetRenderContext(context.release());
  show->PrepareSlides();
  double t = 0;
  show->Update(t);
  for (int i = 0; i < 60; ++i) show->Update(t += 1.0 / 60);
  for (auto _ : state) {
    show->Update(t += 1.0 / 60);
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    show->Render(false);
    device->EndScene();
    device->Present();
  }
  show.reset();
  delete manager;
  CurrentDocResManagerSlot() = nullptr;
  CurrentRenderContextSlot() = nullptr;
  SetResourceDevice(nullptr);
  SetOffscreenSizeHint({});
}
BENCHMARK(StreamsSceneFrame)->Unit(benchmark::kMicrosecond);

// ---- headless GL ----

// 200 screen-high rays (top edge 0.6 of the screen, bottom the whole width, 40 pixels wide at
// the top, twice at the bottom, additive) against one full-screen quad of the ray band, drawn
// alternately, each to its glFinish. Counters: both times (ms) and their ratio.
void RaysToQuad1080p(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, kW, kH);
  if (!device) return;
  base::SRand(1);
  Stage stage(*device);
  auto* rays = new VQ_RayOfLight();
  rays->area.c0.value = {kW * 0.2f, 0, 0};
  rays->area.c2.value = {kW * 0.8f, 0, 0};
  rays->area.c1.value = {0, kH, 0};
  rays->area.c3.value = {kW, kH, 0};
  rays->rayCount.value = 200;
  rays->lifetime.SetValue(50);
  rays->width.SetValue(40);
  rays->drift.SetValue(100);
  rays->bottomWidth.SetValue(20);
  rays->head.SetValue(20);
  rays->tail.SetValue(30);
  rays->edgeFade.SetValue(20);
  Look(rays->appearance, 3141);
  rays->appearance.blendMode.value = 1;
  rays->timing.value = 1;
  ZQK_ParticleSystemMech mech(rays);
  ZQK_ParticleAppearance& look = rays->appearance;
  ZQK_QuadMesh quad;
  quad.mesh.CreateQuads(1);
  DX_V::PCT* v = quad.mesh.LockQuads(0, 1);
  const float xy[4][2] = {{0, kH}, {0, 0}, {kW, kH}, {kW, 0}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) v[i] = DX_V::PCT{xy[i][0], xy[i][1], 0, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
  quad.mesh.vertices.Unlock();
  double t = 0;
  const auto draw = [&](bool raysFrame) {
    const auto start = std::chrono::steady_clock::now();
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    if (raysFrame) {
      mech.Update(t += 1.0 / 60);
      int counter = 0;
      mech.Render(&stage.light, &counter);
    } else {
      look.effect->SetTexture("Texture0", look.CurrentFrame());
      DrawQuadMesh(quad.mesh, 1, look.effect.Get(), "BlendNormal");
    }
    device->EndScene();
    device->Present();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  for (int i = 0; i < 5; ++i) draw(true), draw(false);
  double raysMs = 0, quadMs = 0;
  for (auto _ : state) {
    raysMs += draw(true);
    quadMs += draw(false);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["rays_ms"] = raysMs / n;
  state.counters["quad_ms"] = quadMs / n;
  state.counters["ratio"] = raysMs / quadMs;
}
BENCHMARK(RaysToQuad1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
