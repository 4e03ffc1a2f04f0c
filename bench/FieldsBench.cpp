// Cost of the fields and paths on the recording device (tracing off): ns per live particle per
// frame (Update + Render; goal <= 50 ns) with the allocations per steady frame as a counter
// (goal 0), for a field of 10,000 positions at 100 %, 10,000 wanderers, a path stream of about
// 5,000 live particles with a harmonic wave and with a noise wander (compare the two), a
// through-space field of about 5,000 and 200 fireflies with their trails; and the pre-warm of a
// 2,000-unit path at speed 100 (20 s: 200 steps of the filled stream) in ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/Random.h"
#include "gfx/Device.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "particle_effects/ZQK_FieldPtclSys.h"
#include "particle_effects/ZQK_Firefly.h"
#include "particle_effects/ZQK_ParticlePath.h"
#include "particles/system/ZQK_ThroughSpaceCtrl.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/particles/AllocationCounter.h"

namespace {

// A 1280 x 720 scene on the null device with its document and light.
struct FieldStage {
  FieldStage() {
    gfx::PresentParams p;
    p.backBufferWidth = 1280;
    p.backBufferHeight = 720;
    gfx::NullOptions o;
    o.trace = false;
    device = gfx::Device::CreateNull(p, o);
    RegisterAllSceneClasses();
    SetResourceDevice(device.get());
    CurrentDocResManagerSlot() = &manager;
    context.sceneWidth = 1280;
    context.sceneHeight = 720;
    CurrentRenderContextSlot() = &context;
    SetOffscreenSizeHint({1280, 720, 1});
    light.OnResetDevice();
  }
  ~FieldStage() {
    CurrentRenderContextSlot() = nullptr;
    CurrentDocResManagerSlot() = nullptr;
    SetResourceDevice(nullptr);
    SetOffscreenSizeHint({});
  }
  std::unique_ptr<gfx::Device> device;
  VQ_DocResManager manager;
  ZQK_RenderContext context;
  VQ_2D_Light light;
};

void OurLook(ZQK_ParticleAppearance& look) {
  look.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
  VQ_NamedFileLinkData data;
  data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
  look.textureLink.Assign(data);
  look.size.Assign(16);
}

// Frames of the system at 60 per second after `warm` frames; ns per live particle (all lists)
// per frame and allocations per frame. `live` counts the particles of a frame.
template <class Live>
void Frames(benchmark::State& state, ZQK_ParticleSystemCtrl* system, int warm, Live&& live) {
  FieldStage stage;
  OurLook(system->appearance);
  system->timing.value = 1;  // no pre-warm: the warm-up frames below
  ZQK_ParticleSystemMech mech(system);
  if (auto* a = dynamic_cast<ZQK_BrownAnimation*>(system)) a->Populate();
  double t = 0;
  for (int i = 0; i < warm; ++i) mech.Update(t += 1.0 / 60);
  long allocations = 0;
  int64_t particles = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    mech.Update(t += 1.0 / 60);
    allocations += AllocationCount() - before;
    int counter = 0;
    mech.Render(&stage.light, &counter);
    particles += live(*system);
  }
  state.counters["ns_per_particle"] = benchmark::Counter(
      static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(particles) / static_cast<double>(state.iterations());
}

int64_t Live(const ZQK_ParticleSystemCtrl& s) { return static_cast<int64_t>(s.particles.size()); }

void BM_Field(benchmark::State& state) {
  base::SRand(1);
  auto* f = new ZQK_FieldPtclSys();
  std::vector<base::Vec3> points;
  for (int i = 0; i < 10000; ++i) points.push_back({(i % 125) * 10.0f, (i / 125) * 9.0f, 0});
  f->positions.SetPoints(points);
  f->lifetime.SetValue(200);
  f->density.SetValue(100);
  f->speed.SetValue(10);
  Frames(state, f, 30, Live);
}
BENCHMARK(BM_Field)->Unit(benchmark::kMicrosecond);

void BM_Wanderers(benchmark::State& state) {
  base::SRand(1);
  auto* a = new ZQK_BrownAnimation();
  a->count.value = 10000;
  a->travelScale.SetValue(25);
  a->headingFrequency.SetValue(50);
  a->area.area.SetFromSize(1280, 720, {640, 360, 0});
  Frames(state, a, 30, Live);
}
BENCHMARK(BM_Wanderers)->Unit(benchmark::kMicrosecond);

// A 1,000-unit path at 100 units per second with 500 births a second: about 5,000 live.
ZQK_ParticlePath* Stream(int wander) {
  auto* p = new ZQK_ParticlePath();
  for (float x : {100.0f, 1100.0f}) p->path.points.emplace_back(new DX_BSplinePnt(DX_SmartPnt({x, 360, 0})));
  p->birthRate.rate.SetValue(2500);
  p->speed.SetValue(100);
  p->bandWidth.value = 40;
  p->wanderMode.value = wander;
  p->waveFrequency.SetValue(250);
  p->swellInEnd.SetValue(10);
  p->swellOutStart.SetValue(90);
  return p;
}

void BM_PathHarmonic(benchmark::State& state) {
  base::SRand(1);
  Frames(state, Stream(0), 660, Live);
}
BENCHMARK(BM_PathHarmonic)->Unit(benchmark::kMicrosecond);

void BM_PathPerlin(benchmark::State& state) {
  base::SRand(1);
  Frames(state, Stream(1), 660, Live);
}
BENCHMARK(BM_PathPerlin)->Unit(benchmark::kMicrosecond);

// 2,000 births a second of 2.5 s (5 s of their doubled time): about 5,000 live.
void BM_ThroughSpace(benchmark::State& state) {
  base::SRand(1);
  auto* s = new ZQK_ThroughSpaceCtrl();
  s->emitter.geometry.area.SetFromSize(1280, 720, {640, 360, 0});
  s->emitter.counter.rate.SetValue(10000);
  s->centre.Assign({640, 360, 0});
  s->particleClock.SetValue(100);
  Frames(state, s, 180, Live);
}
BENCHMARK(BM_ThroughSpace)->Unit(benchmark::kMicrosecond);

// 200 fireflies, each with 10 trail births a second of 1.5 s: about 3,200 particles in all.
void BM_Fireflies(benchmark::State& state) {
  base::SRand(1);
  auto* f = new ZQK_Firefly();
  f->count.value = 200;
  f->travelScale.SetValue(25);
  f->area.area.SetFromSize(1280, 720, {640, 360, 0});
  OurLook(f->trail.appearance);
  f->trail.emitter.counter.rate.SetValue(50);
  f->trail.lifetime.SetValue(150);
  f->trail.circleFactor.SetValue(50);
  Frames(state, f, 120, [f](const ZQK_ParticleSystemCtrl&) {
    return static_cast<int64_t>(f->particles.size() + f->trail.trail.size());
  });
}
BENCHMARK(BM_Fireflies)->Unit(benchmark::kMicrosecond);

// The reset of a 2,000-unit path at speed 100 on the continuous timeline: 200 steps.
void BM_PathPrewarm(benchmark::State& state) {
  base::SRand(1);
  FieldStage stage;
  auto* p = Stream(0);
  p->path.points.back()->value.x = 2100.0f;
  OurLook(p->appearance);
  ZQK_ParticleSystemMech mech(p);
  for (auto _ : state) mech.Reset();
  state.counters["live"] = static_cast<double>(p->particles.size());
}
BENCHMARK(BM_PathPrewarm)->Unit(benchmark::kMillisecond);

}  // namespace
