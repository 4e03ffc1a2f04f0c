// Cost of the particle framework. On the recording device (tracing off): ns per live particle
// per frame (Update + Render) of a steady system of 1,000, 10,000 and 100,000 particles with an
// age limit, a colour routine and kinematic motion under gravity (goal <= 50 ns), with the
// allocations per frame of the simulation as a counter (goal 0); the same with size and opacity
// oscillations, harmonic and noise (compare with the plain set); a 5 s pre-warm of a system
// that holds 10,000 particles (goal <= 30 ms). On the headless GL device at 1280x720: one frame
// of 10,000 particles 32 pixels wide, plain, glow 1 and glow 2 (compare with gfx_bench's
// FullScreenQuad and with OneTexturedQuad below).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "base/Random.h"
#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ParticleEmitters.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/particles/AllocationCounter.h"

namespace {

constexpr float kLifetime = 2.0f;

// Steady births over the scene: `count` particles alive once it has run for its lifetime.
class BenchSystem : public ZQK_ParticleSystemCtrl {
 public:
  explicit BenchSystem(int count, float lifetime = kLifetime) : lifetime_(lifetime) {
    emitter.geometry.area.SetFromSize(1280, 720, {640, 360, 0});
    // value x 0.2 = births per second = count / lifetime
    emitter.counter.rate.SetValue(static_cast<unsigned>(count / lifetime * 5.0f));
    appearance.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
    VQ_NamedFileLinkData data;
    data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
    appearance.textureLink.Assign(data);
    appearance.size.Assign(32);
    appearance.flags = ZQK_ParticleAppearance::kForces;
    appearance.gravityMode.value = 1;
    appearance.gravity.SetValue(4);
    quadsWithSteps = true;  // births only join at the back
  }
  BenchSystem(const BenchSystem&) = default;
  ZQK_ParticleSystemCtrl* Clone() const override { return new BenchSystem(*this); }
  bool Write(VQ_Archive&) override { return false; }
  void AttachMech(ZQK_ParticleSystemMech* render) override {
    ZQK_ParticleSystemCtrl::AttachMech(render);
    render->SetLayerCount(1);
  }
  void EmitParticles(float step, ZQK_Newborns& born) override {
    const size_t first = born.size();
    emitter.Emit(*pool, born, step);
    for (size_t i = first; i < born.size(); ++i) {
      ZQK_Particle& p = *born[i];
      p.Attach<IPR_Kinematic>(false);
      appearance.InitParticle(
          p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), lifetime_));
      p.velocity = {0, -30, 0};
      particles.push_back(born[i]);
    }
  }
  ZQK_ImitterPair<ZQK_RectImitter, ZQK_EvenImitter> emitter;

 private:
  float lifetime_;
};

// The document, render context and slide light a system runs in.
struct Stage {
  explicit Stage(gfx::Device& device) {
    RegisterAllSceneClasses();
    SetResourceDevice(&device);
    CurrentDocResManagerSlot() = &manager;
    context.sceneWidth = 1280;
    context.sceneHeight = 720;
    CurrentRenderContextSlot() = &context;
    SetOffscreenSizeHint({1280, 720, 1});
    light.OnResetDevice();
    // A 1280 x 720 picture over the whole target, so scene units are pixels.
    light.imageQuad.Create();
    VQ_TextureInfo picture;
    picture.Set(device.CreateTexture(1280, 720, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed),
                1280, 720);
    light.imageQuad.SetTexture(picture);
    VQ_TexQuad target;
    const float xy[4][2] = {{0, 720}, {0, 0}, {1280, 720}, {1280, 0}};
    for (int i = 0; i < 4; ++i) {
      target.corners[i].x = xy[i][0];
      target.corners[i].y = xy[i][1];
    }
    light.ApplyView(target);
    context.sceneWidth = 1280;
    context.sceneHeight = 720;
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

std::unique_ptr<gfx::Device> NullDevice() {
  gfx::PresentParams p;
  p.backBufferWidth = 1280;
  p.backBufferHeight = 720;
  gfx::NullOptions o;
  o.trace = false;
  return gfx::Device::CreateNull(p, o);
}

// Frames of a steady system; `tune` changes its look.
void Steady(benchmark::State& state, void (*tune)(ZQK_ParticleAppearance&)) {
  base::SRand(1);
  auto device = NullDevice();
  Stage stage(*device);
  const int count = static_cast<int>(state.range(0));
  auto* system = new BenchSystem(count);
  if (tune != nullptr) tune(system->appearance);
  system->timing.value = 1;  // no pre-warm: ramp up below
  ZQK_ParticleSystemMech mech(system);
  double t = 0;
  for (int i = 0; i < 150; ++i) mech.Update(t += 1.0 / 60);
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
  state.SetItemsProcessed(particles);  // items: live particles stepped and drawn
  state.counters["ns_per_particle"] = benchmark::Counter(
      static_cast<double>(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["live"] = static_cast<double>(system->particles.size());
}

void PlainParticles(benchmark::State& state) { Steady(state, nullptr); }
BENCHMARK(PlainParticles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void OscillatingParticles(benchmark::State& state) {
  Steady(state, [](ZQK_ParticleAppearance& a) {
    a.sizeOscillation.mode.value = 1;
    a.opacityOscillation.mode.value = 1;
  });
}
BENCHMARK(OscillatingParticles)->Arg(10000)->Unit(benchmark::kMicrosecond);

void PerlinParticles(benchmark::State& state) {
  Steady(state, [](ZQK_ParticleAppearance& a) {
    a.sizeOscillation.mode.value = 2;
    a.opacityOscillation.mode.value = 2;
  });
}
BENCHMARK(PerlinParticles)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The 5 s pre-warm (51 steps) of a system that holds 10,000 particles after 5 s.
void Prewarm(benchmark::State& state) {
  base::SRand(1);
  auto device = NullDevice();
  Stage stage(*device);
  auto* system = new BenchSystem(10000, 5.0f);
  system->timing.value = 1;
  ZQK_ParticleSystemMech mech(system);
  system->timing.value = 0;
  for (auto _ : state) {
    system->particles.clear();
    system->Reset();
  }
  state.counters["live"] = static_cast<double>(system->particles.size());
}
BENCHMARK(Prewarm)->Unit(benchmark::kMillisecond);

// ---- headless GL ----

std::unique_ptr<gfx::Device> GlDevice(benchmark::State& state) {
  auto context = gfx::gl::GlContext::CreateHeadless();
  if (!context) {
    state.SkipWithError("no headless GL context");
    return nullptr;
  }
  gfx::PresentParams p;
  p.backBufferWidth = 1280;
  p.backBufferHeight = 720;
  return gfx::gl::CreateDevice(context, p);
}

void GlFrames(benchmark::State& state, int glow) {
  base::SRand(1);
  auto device = GlDevice(state);
  if (!device) return;
  Stage stage(*device);
  auto* system = new BenchSystem(10000);
  system->appearance.glowMode.value = glow;
  system->timing.value = 1;
  ZQK_ParticleSystemMech mech(system);
  if (!system->appearance.effect || system->appearance.CurrentFrame() == nullptr) {
    state.SkipWithError("our library (effect 2021, picture 2022) not found beside the program");
    return;
  }
  double t = 0;
  for (int i = 0; i < 150; ++i) mech.Update(t += 1.0 / 60);
  const auto frame = [&] {
    mech.Update(t += 1.0 / 60);
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    int counter = glow == 2 ? 1 : 0;
    mech.Render(&stage.light, &counter);
    device->EndScene();
    device->Present();
    glFinish();
  };
  for (int i = 0; i < 5; ++i) frame();  // programs built, buffers at their size
  for (auto _ : state) frame();
  state.counters["live"] = static_cast<double>(system->particles.size());
}

void GlParticles(benchmark::State& state) { GlFrames(state, static_cast<int>(state.range(0))); }
// Argument: the glow mode.
BENCHMARK(GlParticles)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: one full-screen quad with the particle effect's texture, same device size.
void OneTexturedQuad(benchmark::State& state) {
  auto device = GlDevice(state);
  if (!device) return;
  Stage stage(*device);
  ZQK_ParticleAppearance look;
  look.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
  VQ_NamedFileLinkData data;
  data.links.assign(1, VQ_ImageFileLink(2022, kLibraryFileName));
  look.textureLink.Assign(data);
  look.LoadTextures();
  look.LoadEffects();
  if (!look.effect || look.CurrentFrame() == nullptr) {
    state.SkipWithError("our library (effect 2021, picture 2022) not found beside the program");
    return;
  }
  ZQK_QuadMesh quad;
  quad.mesh.CreateQuads(1);
  DX_V::PCT* v = quad.mesh.LockQuads(0, 1);
  const float xy[4][2] = {{0, 720}, {0, 0}, {1280, 720}, {1280, 0}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) v[i] = DX_V::PCT{xy[i][0], xy[i][1], 0, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
  quad.mesh.vertices.Unlock();
  look.effect->SetTexture("Texture0", look.CurrentFrame());
  const auto frame = [&] {
    device->BeginScene();
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    DrawQuadMesh(quad.mesh, 1, look.effect.Get(), "BlendNormal");
    device->EndScene();
    device->Present();
    glFinish();
  };
  for (int i = 0; i < 5; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(OneTexturedQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
