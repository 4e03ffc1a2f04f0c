// Cost of the sprite framework and the sprite effects: a steady frame (Update and Draw) of a
// 10,000-sprite snow flow and of 1,000 live sprites of each sprite effect class on the null
// device, per sprite, with the heap allocations such a frame makes; and on the headless GL
// context at 1920 x 1080 the glowing discharge's frame (glow target, composite, sprites) next to
// one full-screen textured quad (the counter "ratio" is the discharge's time over the quad's).
// The explosion: its frame on the null device, its full-screen draw on GL as a ratio to the same
// quad, and one new noise shift after a million periods.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/classes/SceneClasses.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/effects/VQ_FishConstructor.h"
#include "sprites/effects/VQ_FogConstructor.h"
#include "sprites/effects/VQ_GodRayConstructor.h"
#include "sprites/effects/VQ_GrassConstructor.h"
#include "sprites/effects/VQ_LightingConstructor.h"
#include "sprites/effects/VQ_SparkleConstructor.h"
#include "sprites/effects/VQ_StatObjConstructor.h"
#include "sprites/flow/VQ_FlowConstructor.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"
#include "sprites/fx/VQ_ExplosionConstructor.h"
#include "sprites/fx/VQ_FXObj.h"
#include "sprites/fx/VQ_GlowingObj.h"
#include "sprites/sprite/VQ_SpriteArrayObj.h"
#include "tests/particles/AllocationCounter.h"
#include "tools/scenebuild/ExplosionObject.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

using Rig = bench::ObjectRig;

// A 64 x 64 recording device that records nothing (no trace, no pixels).
std::unique_ptr<gfx::Device> QuietNullDevice() { return bench::NullDevice(64, 64, false, false); }

// Gives `effect` a width x height picture in the rig's document.
void GivePicture(Rig& rig, VQ_BaseSpriteProp& effect, int width = 16, int height = 16) {
  VQ_TextureSet set;
  set.frames.push_back(rig.device->CreateTexture(static_cast<uint32_t>(width),
                                                 static_cast<uint32_t>(height), 1, 0,
                                                 gfx::Format::A8R8G8B8, gfx::Pool::Managed));
  set.width = static_cast<uint32_t>(width);
  set.height = static_cast<uint32_t>(height);
  set.aspect = static_cast<float>(height) / static_cast<float>(width);
  effect.imageLink.value = VQ_LinkKey{u"sprite.png", 1};
  rig.manager.GetTables().textures[effect.imageLink.value] = set;
}

// Steady frames of one sprite array: ten frames first, then Update and Draw per iteration; the
// counters per live sprite and per frame.
void SteadyFrames(benchmark::State& state, Rig& rig, ZQK_RenderObj& object, unsigned count) {
  double t = 0.0;
  for (int i = 0; i < 10; ++i) object.Update(t += 1.0 / 60.0);  // steady before counting
  const long before = AllocationCount();
  for (auto _ : state) {
    object.Update(t += 1.0 / 60.0);
    object.Draw(rig.light.get());
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
  state.counters["ns_per_sprite"] = benchmark::Counter(
      static_cast<double>(count) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * count);
}

void FlowFrame(benchmark::State& state) {
  Rig rig(QuietNullDevice());
  const auto count = static_cast<unsigned>(state.range(0));
  VQ_FlowConstructor snow;
  snow.spriteCount.value = count;
  snow.size.value = 12;
  snow.speed = 40.0f;
  snow.turbulence.SetValue(8, nullptr);
  snow.driftRate.SetValue(6, nullptr);
  snow.direction.SetValue(280, nullptr);
  for (VQ_BoundControl* e : {&snow.topEdge, &snow.bottomEdge, &snow.leftEdge, &snow.rightEdge}) {
    e->fadeOut.value = 400;
    e->fadeIn.value = 400;
  }
  GivePicture(rig, snow);
  VQ_SpriteArrayObj object(static_cast<VQ_BaseSpriteProp*>(snow.Clone()));
  SteadyFrames(state, rig, object, count);
}
BENCHMARK(FlowFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One row per sprite effect class: the effect as a scene would set it up (its own defaults
// otherwise), 1,000 sprites over the whole 1920 x 1080 view, every one live (the static
// objects, flowers and discharges draw all theirs at the placed centre).
struct EffectRow {
  const char* name;
  std::function<std::unique_ptr<VQ_ParticleSystemCtrl>()> make;
  int width = 16, height = 16;  // the picture
};

template <class T>
std::function<std::unique_ptr<VQ_ParticleSystemCtrl>()> Make(
    std::function<void(T&)> set = nullptr) {
  return [set] {
    auto effect = std::make_unique<T>();
    effect->size.value = 32;
    if (auto* placed = dynamic_cast<VQ_StatObjConstructor*>(effect.get())) {
      placed->placement.extra1.value = 960;
      placed->placement.extra2.value = 540;
    }
    if (set) set(*effect);
    return std::unique_ptr<VQ_ParticleSystemCtrl>(std::move(effect));
  };
}

const EffectRow kEffectRows[] = {
    {"GodRays", Make<VQ_GodRayConstructor>([](auto& e) { e.phaseSpeed = 0.25f; }), 16, 64},
    {"Sparkles", Make<VQ_SparkleConstructor>([](auto& e) { e.phaseSpeed = 1.2f; })},
    {"Fish", Make<VQ_FishConstructor>(), 32, 16},
    {"Ghosts", Make<VQ_GhostConstructor>(), 16, 16},
    {"Birds", Make<VQ_BirdConstructor>(), 32, 16},
    {"Fog", Make<VQ_FogConstructor>()},
    {"Lightning", Make<VQ_LightingConstructor>([](auto& e) {
       e.delayMin.value = 0;  // flash again at once: every sprite busy
       e.delayMax.value = 10;
     }), 16, 64},
    {"Grass", Make<VQ_GrassConstructor>(), 16, 64},
    {"StaticObjects", Make<VQ_StatObjConstructor>([](auto& e) { e.angle.value = 30; })},
    {"Flowers", Make<VQ_FlowerConstructor>(), 16, 32},
    {"Discharges", Make<VQ_DischargeConstructor>([](auto& e) {
       e.stripFrameCount = 4;
       e.stripOn = 1;
       e.stripRate = 12.0f;
     }), 64, 16},
};

void EffectFrame(benchmark::State& state, const EffectRow& row) {
  Rig rig(QuietNullDevice());
  constexpr unsigned kCount = 1000;
  std::unique_ptr<VQ_ParticleSystemCtrl> effect = row.make();
  effect->spriteCount.value = kCount;
  GivePicture(rig, *effect, row.width, row.height);
  std::unique_ptr<ZQK_RenderObj> object(effect->CreateRenderObject());
  SteadyFrames(state, rig, *object, kCount);
}

const bool kEffectRowsRegistered = [] {
  for (const EffectRow& row : kEffectRows) {
    benchmark::RegisterBenchmark((std::string("EffectFrame/") + row.name).c_str(),
                                 [&row](benchmark::State& state) { EffectFrame(state, row); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

using bench::Clock;
using bench::FullScreenQuadSeconds;
using bench::Seconds;

// The discharge's frame: 12 segments across the screen, glow into its 512 x 512 target, the
// screen composite and the sprites, through our library's effect 97, in a scene loaded as the
// player loads it.
void DischargeFrameGl(benchmark::State& state) {
  std::unique_ptr<gfx::Device> device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const std::string picture = std::string(GLIMVANE_SOURCE_DIR) + "/resources/scenes/black.png";
  std::vector<uint8_t> bytes;
  try {
    bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", picture);
      slide->mode = 1;
      auto* discharge = new VQ_DischargeFXConstructor();
      discharge->spriteCount.value = 12;
      discharge->size.value = 40;
      discharge->startPoint.value = {200.0f, 500.0f, 0.0f};
      discharge->endPoint.value = {1700.0f, 560.0f, 0.0f};
      discharge->overlayLink = scenebuild::LibraryImageLink(2022);
      scenebuild::AddObject(*slide, discharge);
    });
  } catch (const VQ_Error& e) {
    state.SkipWithError(e.Describe().c_str());
    return;
  }
  SetResourceDevice(device.get());
  SetOffscreenSizeHint({1920, 1080, 1});
  {
    std::unique_ptr<VQ_SlideShow_Light> show;
    try {
      // A scene file's head holds narrow strings, which only a file reading reads.
      const auto path = std::filesystem::temp_directory_path() /
                        ("glimvane_sprites_bench_" + std::to_string(::getpid()) + ".zeq");
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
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
    show->Update(0.0f);
    device->BeginScene();
    show->Render(false);  // the views the passes draw with
    device->EndScene();
    VQ_SlideContainer& slide = *show->slides.front();
    auto* object = dynamic_cast<VQ_GlowingObj*>(slide.runObjects.front().Get());
    if (object == nullptr || !object->Effect()->effect) {
      state.SkipWithError("no glowing discharge with effect 97 (Ulbrame.dll beside the program?)");
    } else {
      const double quad = FullScreenQuadSeconds(*device, 50);
      double total = 0.0, t = 0.0;
      for (auto _ : state) {
        show->Update(t += 1.0 / 60.0);
        const auto start = Clock::now();
        device->BeginScene();
        object->Draw(slide.content.Get());
        device->EndScene();
        glFinish();
        const double took = Seconds(start);
        total += took;
        state.SetIterationTime(took);
      }
      state.counters["ratio"] = total / static_cast<double>(state.iterations()) / quad;
    }
    show.reset();
    manager.reset();
    CurrentDocResManagerSlot() = nullptr;
  }
  SetResourceDevice(nullptr);
}
BENCHMARK(DischargeFrameGl)->UseManualTime()->Unit(benchmark::kMillisecond);

// The explosion's steady frame (Update and Draw of its one sprite, with our library's effect
// 5101 and both pictures) on the null device; the counters as for the flow.
void ExplosionFrame(benchmark::State& state) {
  Rig rig(QuietNullDevice());
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/resources/library/effects/explosion5101.fx",
                   std::ios::binary);
  const std::vector<uint8_t> effect{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
  VQ_ExplosionConstructor explosion;
  explosion.seed.value = 5;
  VQ_TextureSet set;
  set.frames.push_back(rig.device->CreateTexture(16, 16, 1, 0, gfx::Format::A8R8G8B8,
                                                 gfx::Pool::Managed));
  set.width = set.height = 16;
  explosion.imageLink.value = VQ_LinkKey{u"gradient.png", 1};
  explosion.overlayLink.value = VQ_LinkKey{u"noise.png", 2};
  rig.manager.GetTables().textures[explosion.imageLink.value] = set;
  rig.manager.GetTables().textures[explosion.overlayLink.value] = set;
  VQ_FXObj object(static_cast<VQ_BaseFXCtrl*>(explosion.Clone()));
  object.Effect()->effect = gfx::Effect::Create(*rig.device, effect, "explosion5101");
  if (!object.Effect()->effect) {
    state.SkipWithError("effect 5101 does not build");
    return;
  }
  SteadyFrames(state, rig, object, 1);
}
BENCHMARK(ExplosionFrame);

// The explosion over the whole screen (the black picture is 16 x 16 scene units, the sprite 16
// across) through effect 5101, with the fixture's gradient and noise.
void ExplosionFrameGl(benchmark::State& state) {
  bench::ObjectDrawGl(state, bench::BlackPicture(),
                      [] { return scenebuild::MakeExplosion(8.0f, 8.0f, 16, false); });
}
BENCHMARK(ExplosionFrameGl)->UseManualTime()->Unit(benchmark::kMillisecond);

// One new noise shift after `periods` periods: a pair of the explosion's own stream, whatever
// the count (the shift of period n once replayed n pairs of the process stream).
void ExplosionNextShift(benchmark::State& state) {
  VQ_ExplosionConstructor explosion;
  explosion.seed.value = 5;
  const auto periods = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    explosion.periodCount = periods;
    explosion.NextShift();
    benchmark::DoNotOptimize(explosion.currentShift);
  }
}
BENCHMARK(ExplosionNextShift)->Arg(2)->Arg(1000000);

}  // namespace

BENCHMARK_MAIN();
