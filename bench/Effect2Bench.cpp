// Cost of the flame light and of the second group of shader effects: frames at 1920x1080 on the
// headless GL device (the flame-light frame against the plain slide; each class at full
// picture in mode 1; the waterfall by its layer count), to be read against gfx_bench's
// FullScreenQuad, and the CPU cost of a frame of shaders2 on the recording device, with the
// heap allocations a steady-state frame makes (counter "allocs").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "platform/resources/ResourceModule.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/FakeLake2D.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/VQ_DayToNight.h"
#include "screenfx/VQ_FireFX.h"
#include "screenfx/VQ_FlameLight.h"
#include "screenfx/VQ_MoveFX.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes2.h"
#include "tools/scenebuild/LightScenes2.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::filesystem::path kPicture = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// Frames of the scene from scene time `start` at 60 per second; the light map at the given
// size. Ten frames run before the timing; the allocations of the timed frames are counted.
void Frames(benchmark::State& state, gfx::Device& device, const std::filesystem::path& scene,
            bool gl, uint32_t lightMapWidth, uint32_t lightMapHeight, double start = 0.5) {
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  bench::SceneFrame frame(device, scene, gl, lightMapWidth, lightMapHeight);
  frame.SetTime(start);
  for (int i = 0; i < 10; ++i) frame.Draw();
  const long before = g_allocations.load();
  for (auto _ : state) frame.Draw();
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
}

// Argument 0: the plain slide; 1: the flame light (band, and the frame through the haze).
void FlameFrameHeadless1080p(benchmark::State& state) {
  auto device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const bool flame = state.range(0) != 0;
  const auto scene = bench::SaveScene(
      scenebuild::WriteScene(scenebuild::Form::kCurrent,
                             [&](VQ_SlideShow_Light& show) {
                               VQ_SlideContainer* slide =
                                   flame ? scenebuild::AddFlameSlide(show, u"Slide 0", kPicture)
                                         : scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
                               slide->mode = 1;
                             }),
      flame ? "flame.zeq" : "plain.zeq");
  Frames(state, *device, scene, true, 1920, 1080);
  std::filesystem::remove(scene);
  state.SetLabel(flame ? "flame light" : "plain slide");
}
BENCHMARK(FlameFrameHeadless1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

VQ_FX_Constructor* MakeEffect(int64_t which, int layers = 4) {
  VQ_FX_Constructor* fx = nullptr;
  switch (which) {
    case 0: fx = new VQ_FireFX(); break;
    case 1: fx = new VQ_DayToNight(); break;
    case 2: fx = new VQ_HeatDistortion(); break;
    case 3: fx = new VQ_MoveFX(); break;
    case 4: {
      auto* fall = new VQ_WaterfallFX();
      fall->layerCount.value = static_cast<unsigned>(layers);
      fall->noiseAmplitude.SetValue(100u);
      fall->noiseMap = scenebuild::LibraryImageLink(62);
      fx = fall;
      break;
    }
    default: return nullptr;
  }
  if (which == 1) fx->effectLink = scenebuild::LibraryEffectLink(VQ_DayToNight::kEffectId);
  if (which == 2) fx->effectLink = scenebuild::LibraryEffectLink(VQ_HeatDistortion::kEffectId);
  if (which == 4) fx->effectLink = scenebuild::LibraryEffectLink(VQ_WaterfallFX::kEffectId);
  fx->mode.value = 1;
  return fx;
}

const char* kNames[] = {"VQ_FireFX", "VQ_DayToNight", "VQ_HeatDistortion", "VQ_MoveFX",
                        "VQ_WaterfallFX (4 layers, noise)"};

void RunEffect(benchmark::State& state, int64_t which, int layers, const std::string& label) {
  auto device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const auto scene = bench::SaveScene(scenebuild::BuildEffectScene(kPicture, 2560, 1600, [&] {
                                 std::vector<VQ_FX_Constructor*> all;
                                 if (VQ_FX_Constructor* fx = MakeEffect(which, layers))
                                   all.push_back(fx);
                                 return all;
                               }, false),
                               "fx2_" + std::to_string(which) + "_" + std::to_string(layers) + ".zeq");
  Frames(state, *device, scene, true, 1920, 1080);
  std::filesystem::remove(scene);
  state.SetLabel(label);
}

// Argument: -1 the plain slide, then one class each at full picture in mode 1.
void Effect2FrameHeadless1080p(benchmark::State& state) {
  const int64_t which = state.range(0);
  RunEffect(state, which, 4, which < 0 ? "plain slide" : kNames[which]);
}
BENCHMARK(Effect2FrameHeadless1080p)->DenseRange(-1, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The waterfall by its layer count (no noise pass beyond the one of MakeEffect).
void WaterfallLayersHeadless1080p(benchmark::State& state) {
  const int layers = static_cast<int>(state.range(0));
  RunEffect(state, 4, layers, std::to_string(layers) + " layers");
}
BENCHMARK(WaterfallLayersHeadless1080p)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU cost of a frame of shaders2 on the recording device (64x36, untraced): argument 0
// the flame slide, 1 the effects slide.
void Shaders2FrameNull(benchmark::State& state) {
  const auto scene = bench::SaveScene(scenebuild::BuildShaders2Scene(kPicture), "shaders2.zeq");
  auto device = bench::NullDevice(64, 36);
  const bool effects = state.range(0) != 0;
  Frames(state, *device, scene, false, 64, 36, effects ? 12.0 : 0.5);
  std::filesystem::remove(scene);
  state.SetLabel(effects ? "effects slide" : "flame slide");
}
BENCHMARK(Shaders2FrameNull)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One slide on the light of `kind`: 0 the plain light, 1 the underwater light, 2 the water
// ring over the picture, 3 the ring over the light map, 4 the lake with a generated map.
std::filesystem::path LightSlide(int kind) {
  return bench::SaveScene(
      scenebuild::WriteScene(scenebuild::Form::kCurrent,
                             [&](VQ_SlideShow_Light& show) {
                               VQ_SlideContainer* slide =
                                   scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
                               slide->mode = 1;
                               if (kind == 4) {
                                 scenebuild::MakeLake(*slide, scenebuild::LakeNormalMap(64));
                                 return;
                               }
                               VQ_2D_Light* light = nullptr;
                               if (kind == 1) light = new FakeUndervater();
                               if (kind >= 2) {
                                 auto* ring = new VQ_WaterRingLight();
                                 ring->lightMapSwitch.value = kind == 3 ? 1 : 0;
                                 light = ring;
                               }
                               if (light == nullptr) return;
                               light->imageLink = slide->content->imageLink;
                               slide->content = VQ_SafePtr<VQ_2D_Light>(light);
                             }),
      "light" + std::to_string(kind) + ".zeq");
}

const char* LightLabel(int kind) {
  static const char* const labels[] = {"plain", "underwater", "water ring",
                                       "water ring, light map", "lake"};
  return labels[kind];
}

// The CPU cost of a frame of each of the second group of lights on the recording device.
void Lights2FrameNull(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const auto scene = LightSlide(kind);
  auto device = bench::NullDevice(64, 36);
  Frames(state, *device, scene, false, 64, 36);
  std::filesystem::remove(scene);
  state.SetLabel(LightLabel(kind));
}
BENCHMARK(Lights2FrameNull)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The same frames at 1920x1080 on the headless GL device, against the plain slide (0).
void Lights2FrameHeadless1080p(benchmark::State& state) {
  auto device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const int kind = static_cast<int>(state.range(0));
  const auto scene = LightSlide(kind);
  Frames(state, *device, scene, true, 1920, 1080);
  std::filesystem::remove(scene);
  state.SetLabel(LightLabel(kind));
}
BENCHMARK(Lights2FrameHeadless1080p)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
