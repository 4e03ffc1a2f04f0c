// Cost of the shader effects: one frame at 1920x1080 on the headless GL device of a slide with
// one full-picture mode-1 effect of each class, against the plain slide (the difference is the
// effect's cost; compare with gfx_bench's FullScreenQuad), and the CPU cost of a frame of
// shaders1 (every class in modes 0, 1 and 2, the light blends in five blends) on the recording
// device, whose trace is cleared each frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "gfx/Device.h"
#include "platform/resources/ResourceModule.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_LightFX.h"
#include "screenfx/VQ_PatternBrush.h"
#include "screenfx/VQ_WaterFX.h"
#include "screenfx/VQ_WavesFX.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes3.h"

namespace {

const std::filesystem::path kPicture = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// Frames of the scene at 1920x1080 (the light map at lightMapWidth x lightMapHeight).
void Frames(benchmark::State& state, gfx::Device& device, const std::filesystem::path& scene,
            bool gl, uint32_t lightMapWidth = 1920, uint32_t lightMapHeight = 1080) {
  platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
  bench::SceneFrame frame(device, scene, gl, lightMapWidth, lightMapHeight);
  for (auto _ : state) frame.Draw();
}

// The effect of each argument: -1 none (the plain slide), then one class each.
VQ_FX_Constructor* MakeEffect(int64_t which) {
  VQ_FX_Constructor* fx = nullptr;
  switch (which) {
    case 0: fx = new VQ_PatternBrush(); break;
    case 1: fx = new VQ_BackgroundCopy(); break;
    case 2: fx = new VQ_WavesFX(); break;
    case 3: fx = new VQ_WaterFX(); break;
    case 4: fx = new VQ_LightFX(); break;
    case 5: {
      auto* blend = new VQ_LightFX_II();
      blend->effectLink = VQ_HLSLEffectFile(VQ_LightFX_II::kEffectId, kLibraryFileName);
      blend->blendMode.value = 1;
      fx = blend;
      break;
    }
    default: return nullptr;
  }
  fx->mode.value = 1;
  return fx;
}

const char* kNames[] = {"VQ_PatternBrush", "VQ_BackgroundCopy", "VQ_WavesFX",
                        "VQ_WaterFX",      "VQ_LightFX",        "VQ_LightFX_II (screen)"};

void EffectFrameHeadless1080p(benchmark::State& state) {
  auto device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const int64_t which = state.range(0);
  const auto scene = bench::SaveScene(
      scenebuild::BuildEffectScene(kPicture, 2560, 1600, [&] {
        std::vector<VQ_FX_Constructor*> all;
        if (VQ_FX_Constructor* fx = MakeEffect(which)) {
          if (which == 0) scenebuild::SetPattern(*fx, scenebuild::CheckPicture(64, 64, 8, 0xFFFFD040u, 0x80204080u));
          all.push_back(fx);
        }
        return all;
      }, false),
      "fx" + std::to_string(which) + ".zeq");
  Frames(state, *device, scene, true);
  std::filesystem::remove(scene);
  state.SetLabel(which < 0 ? "plain slide" : kNames[which]);
}
BENCHMARK(EffectFrameHeadless1080p)->DenseRange(-1, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recording device clears and copies its surfaces on the CPU: a small light map and back
// buffer keep that pixel work out of the figure, which is the effects' own CPU cost.
void Shaders1FrameNull(benchmark::State& state) {
  const auto scene = bench::SaveScene(scenebuild::BuildShaderScene(kPicture), "shaders1.zeq");
  const bool trace = state.range(0) != 0;
  auto device = bench::NullDevice(64, 36, trace);
  Frames(state, *device, scene, false, 64, 36);
  std::filesystem::remove(scene);
  state.SetLabel(trace ? "23 effects, traced" : "23 effects");
}
// Argument: whether the device records its trace (the tests' setting).
BENCHMARK(Shaders1FrameNull)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The cloud, centre, Kolvane and line effects: one full-picture mode-1 object of each (the
// argument indexes scenebuild's shaders3 set; -1 the plain slide).
const char* kNames3[] = {"VQ_CloudFX",       "VQ_ExpandFX",        "VQ_RadialWaveFX",
                         "VQ_RotationFX",    "VQ_BendFX",          "VQ_KolvaneLinear",
                         "VQ_KolvaneRadial", "VQ_KolvaneVortical", "VQ_PerspectiveFX",
                         "VQ_StretchFX"};

void Effect3FrameHeadless1080p(benchmark::State& state) {
  auto device = bench::HeadlessDevice(state, 1920, 1080);
  if (!device) return;
  const int64_t which = state.range(0);
  const auto scene = bench::SaveScene(
      scenebuild::BuildEffectScene(kPicture, 2560, 1600, [&] {
        std::vector<VQ_FX_Constructor*> all;
        if (which < 0) return all;
        std::vector<VQ_FX_Constructor*> made = scenebuild::MakeShaders3Effects(1, 1280, 800);
        for (size_t i = 0; i < made.size(); ++i) {
          if (static_cast<int64_t>(i) == which)
            all.push_back(made[i]);
          else
            delete made[i];
        }
        return all;
      }, false),
      "fx3_" + std::to_string(which) + ".zeq");
  Frames(state, *device, scene, true);
  std::filesystem::remove(scene);
  state.SetLabel(which < 0 ? "plain slide" : kNames3[which]);
}
BENCHMARK(Effect3FrameHeadless1080p)->DenseRange(-1, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

void Shaders3FrameNull(benchmark::State& state) {
  const auto scene = bench::SaveScene(scenebuild::BuildShaders3Scene(kPicture), "shaders3.zeq");
  auto device = bench::NullDevice(64, 36);
  Frames(state, *device, scene, false, 64, 36);
  std::filesystem::remove(scene);
  state.SetLabel("10 effects (first slide)");
}
BENCHMARK(Shaders3FrameNull)->Unit(benchmark::kMicrosecond);

}  // namespace
