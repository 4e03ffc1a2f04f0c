// Golden renders of the shader effects on the headless GL device, through the headless
// renderer's own path: one scene per registered class over corners64x40.png (mode 1, the mask
// on the picture's right half; the light blends in five stripes of it), and shaders1 with every
// class in modes 0, 1 and 2. Outside the mask every scene shows the plain picture. Also the
// chains on GL: a mode-0 effect between two mode-1 effects, a mode-2 copy after a mode-0
// effect, a lone mode-0 effect before any light map, a missing effect in mode 1.
//
// Tolerances as in SceneGoldenGlTest (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "scene/registry/Registries.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_LightFX.h"
#include "screenfx/VQ_PatternBrush.h"
#include "screenfx/VQ_WaterFX.h"
#include "screenfx/VQ_WavesFX.h"
#include "tests/screenfx/EffectRenderTest.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

using effect_test::kPicture;

class ShaderGolden : public effect_test::EffectRenderTest {
};

template <class T>
VQ_FX_Constructor* Make(int mode, const std::function<void(T&)>& set = {}) {
  auto* fx = new T();
  fx->mode.value = mode;
  if (set) set(*fx);
  return fx;
}

TEST_F(ShaderGolden, EachClassInsideItsMaskOnly) {
  const test::Image plain = Plain();
  const struct {
    const char* golden;
    std::function<std::vector<VQ_FX_Constructor*>()> make;
  } cases[] = {
      {"screenfx/fx_pattern.png",
       [] {
         VQ_FX_Constructor* fx = Make<VQ_PatternBrush>(1, [](VQ_PatternBrush& b) {
           b.patternScale.SetValue(25u);
           b.rotation.value = 30;
         });
         scenebuild::SetPattern(*fx, scenebuild::CheckPicture(8, 8, 4, 0xFFFFD040u, 0x80204080u));
         return std::vector<VQ_FX_Constructor*>{fx};
       }},
      {"screenfx/fx_pattern_c.png",
       [] {
         VQ_FX_Constructor* fx = Make<VQ_PatternBrushC>(1);
         scenebuild::SetPattern(*fx, scenebuild::CheckPicture(8, 8, 2, 0xFF40FF40u, 0x00000000u));
         return std::vector<VQ_FX_Constructor*>{fx};
       }},
      {"screenfx/fx_background_copy.png",
       [] {
         return std::vector<VQ_FX_Constructor*>{Make<VQ_BackgroundCopy>(
             1, [](VQ_BackgroundCopy& c) { c.area.extra1.value = 20; c.area.extra2.value = 6; })};
       }},
      {"screenfx/fx_waves.png",
       [] {
         return std::vector<VQ_FX_Constructor*>{Make<VQ_WavesFX>(1, [](VQ_WavesFX& w) {
           w.amplitude.SetValue(400u);
           w.direction.SetValue(30u);
         })};
       }},
      {"screenfx/fx_water.png",
       [] {
         return std::vector<VQ_FX_Constructor*>{Make<VQ_WaterFX>(1, [](VQ_WaterFX& w) {
           w.rippleScale.SetValue(200u);
           w.color.value = 0x00FFE0C0u;
         })};
       }},
      {"screenfx/fx_light.png",
       [] {
         return std::vector<VQ_FX_Constructor*>{
             Make<VQ_LightFX>(1, [](VQ_LightFX& l) { l.intensity.SetValue(150u); })};
       }},
      {"screenfx/fx_light_blends.png",
       [] {
         std::vector<VQ_FX_Constructor*> all;
         for (int blend = 0; blend <= 4; ++blend) {
           all.push_back(Make<VQ_LightFX_II>(1, [blend](VQ_LightFX_II& l) {
             l.effectLink = VQ_HLSLEffectFile(VQ_LightFX_II::kEffectId, kLibraryFileName);
             l.blendMode.value = blend;
             l.intensity.SetValue(70u);
             l.color.value = 0x00C08040u;
           }));
         }
         return all;
       }},
  };
  for (const auto& c : cases) {
    const test::Image image = Render(scenebuild::BuildEffectScene(kPicture, 64, 40, c.make));
    EXPECT_EQ(test::CheckGolden(image, c.golden, 8, 0.5), "") << c.golden;
    EXPECT_LE(MaxDiff(image, plain, 0, 30), 2) << c.golden << ": outside the mask";
    EXPECT_GT(MaxDiff(image, plain, 34, 64), 16) << c.golden << ": inside the mask";
  }
}

// A staying slide on the picture with `effects` drawn in the given order (each with its mask,
// empty for none).
std::vector<uint8_t> Chain(const std::vector<std::pair<VQ_FX_Constructor*, std::vector<uint8_t>>>& effects) {
  return scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
    slide->mode = 1;
    // The object pass draws from the last object to the first.
    for (auto it = effects.rbegin(); it != effects.rend(); ++it)
      scenebuild::AddEffect(*slide, it->first, 64, 40, it->second);
  });
}

VQ_FX_Constructor* Copy(int mode, int dx) {
  return Make<VQ_BackgroundCopy>(mode, [dx](VQ_BackgroundCopy& c) { c.area.extra1.value = dx; });
}

VQ_FX_Constructor* Brighter() {
  return Make<VQ_LightFX>(1, [](VQ_LightFX& l) { l.intensity.SetValue(100u); });
}

TEST_F(ShaderGolden, ChainsKeepThePictureAndTheMasks) {
  const test::Image plain = Plain();
  // A lone mode-0 effect before any light map exists reads the picture.
  const test::Image lone = Render(Chain({{Copy(0, 20), {}}}));
  EXPECT_GT(MaxDiff(lone, plain, 0, 64), 32);
  // A mode-1 effect whose effect is missing keeps the picture (not the cleared target).
  VQ_FX_Constructor* missing = Copy(1, 20);
  missing->effectLink = VQ_HLSLEffectFile(75, u"Nowhere.dll");
  EXPECT_LE(MaxDiff(Render(Chain({{missing, {}}})), plain, 0, 64), 2);
  // Mode 1, mode 0 masked to the left half, mode 1: the replace bit of the first does not reach
  // the second, so only the left half shows it.
  const auto left = scenebuild::MaskPicture(64, 40, [](int x, int) { return 2 * x < 64; });
  const test::Image both = Render(Chain({{Brighter(), {}}, {Brighter(), {}}}));
  const test::Image with = Render(Chain({{Brighter(), {}}, {Copy(0, 20), left}, {Brighter(), {}}}));
  EXPECT_GT(MaxDiff(with, both, 0, 30), 16);
  EXPECT_LE(MaxDiff(with, both, 34, 64), 2);
}

// ---- test classes: the grid routine and the underwater effect through a light ----

// A shader effect that draws through the common binding and DrawByMode (mode 0: our light
// effect on a 2 x 2 grid over its quad).
class GridTestFX : public VQ_FX_Constructor {
 public:
  GridTestFX() { effectLink = VQ_HLSLEffectFile(76, kLibraryFileName); }
  void Load(const VQ_Texture& mask) override {
    VQ_FX_Constructor::Load(mask);
    grid.SetGrid(2, 2);
    UpdateGrid();
  }
  void BindAndDraw(VQ_2D_Light& light) override {
    if (!effect) return;
    effect->SetFloat("multiplier", 1.0f);
    BindCommon(light);
    DrawByMode(light);
  }
  VQ_FX_Constructor* Clone() const override { return new GridTestFX(*this); }
  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(u"GridTestFX", 1);
    return WriteFXConstructor(ar, *this);
  }
  bool Read(VQ_Archive& ar, int32_t) { return ReadFXRecord(ar); }
};

// A light that needs the light map and shows the finished frame through an underwater effect
// (as the underwater light does).
class UnderwaterTestLight : public VQ_2D_Light {
 public:
  bool Write(VQ_Archive& ar) override {
    ar->WriteRecordHead(u"UnderwaterTestLight", kRecordVersion);
    WriteImageLink(ar, imageLink);
    return camera.Write(ar);
  }
  bool NeedsLightMap() const override { return true; }
  void CreateDeviceObjects() override {
    VQ_2D_Light::CreateDeviceObjects();
    water.mode.value = 1;
    water.amplitude.SetValue(2000u);
    water.Load(VQ_Texture());
  }
  void Update(double time) override {
    VQ_2D_Light::Update(time);
    water.Update(time);
  }
  void ComposeFrame(bool severalTargets) override {
    water.BindAndDraw(*this);
    VQ_2D_Light::ComposeFrame(severalTargets);
  }
  VQ_UnderwaterFX water;
};

void RegisterTestClasses() {
  RegisterSlideClasses();
  RegisterClass<GridTestFX>(SceneObjectRegistry(), u"GridTestFX");
  RegisterClass<UnderwaterTestLight, VQ_2D_Light>(LightRegistry(), u"UnderwaterTestLight");
}

TEST_F(ShaderGolden, TheGridRoutineDrawsOnItsQuadInModeZero) {
  RegisterTestClasses();
  const test::Image plain = Plain();
  const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
    slide->mode = 1;
    auto* fx = new GridTestFX();
    scenebuild::AddEffect(*slide, fx, 64, 40, {});
    fx->quad.SetFromSize(32, 40, base::Vec3{16, 20, 0});  // the left half
  });
  const test::Image image = Render(bytes);
  EXPECT_GT(MaxDiff(image, plain, 0, 30), 32);
  EXPECT_LE(MaxDiff(image, plain, 34, 64), 2);
}

TEST_F(ShaderGolden, UnderwaterWobblesTheFinishedFrame) {
  RegisterTestClasses();
  const test::Image plain = Plain();
  const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
    slide->mode = 1;
    auto* light = new UnderwaterTestLight();
    light->imageLink = slide->content->imageLink;
    slide->content = VQ_SafePtr<VQ_2D_Light>(light);
  });
  const test::Image early = Render(bytes, 0.0);
  const test::Image later = Render(bytes, 0.5);
  // Amplitude 0.25 of the picture: the frame is displaced, and it moves with time.
  EXPECT_GT(MaxDiff(early, plain, 0, 64), 32);
  EXPECT_GT(MaxDiff(early, later, 0, 64), 8);
}

// An effect file of ours that the scene embeds but whose code does not compile falls back to
// the class's library effect when the scene loads, so the waves still show inside the mask.
TEST_F(ShaderGolden, AnEmbeddedEffectThatDoesNotCompileFallsBackAtLoad) {
  const test::Image plain = Plain();
  const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
    slide->mode = 1;
    const std::string broken =
        "effect glsl 1;\ntechnique MainFX { pass { PixelShader = \"\"\"void main() { "
        "gv_FragColor = vec3(1.0); }\"\"\"; } }\n";
    VQ_ResourceItem file(zqk_string(u"waves.fx"));
    file.SetBytes(broken.data(), broken.size());
    const VQ_LinkKey key{u"waves.fx", 11};
    CurrentDocResManagerSlot()->GetTables().linkItems[key] = {file};
    auto* waves = new VQ_WavesFX();
    waves->mode.value = 1;
    waves->amplitude.SetValue(400u);
    waves->effectLink = VQ_HLSLEffectFile(key);
    scenebuild::AddEffect(*slide, waves, 64, 40,
                          scenebuild::MaskPicture(64, 40, [](int x, int) { return 2 * x >= 64; }));
  });
  const test::Image image = Render(bytes);
  EXPECT_LE(MaxDiff(image, plain, 0, 30), 2);
  EXPECT_GT(MaxDiff(image, plain, 34, 64), 16);
}

TEST_F(ShaderGolden, EveryClassInEveryModeOnOneSlide) {
  width_ = 160;
  height_ = 100;
  MakeDevice(width_, height_);
  const test::Image image = Render(scenebuild::BuildShaderScene(kPicture), 0.75);
  EXPECT_EQ(test::CheckGolden(image, "screenfx/shaders1.png", 8, 0.5), "");
}

}  // namespace
