// The cloud, centre, Kolvane and line effects on the headless GL device through the headless
// renderer's own path: one golden per class over corners64x40.png (mode 1, the mask on the
// picture's right half; the cloud in mode 0 as well), the eight scene-supplied effects carried
// as embedded HLSL and played through our fallbacks. Outside the mask every render is the plain
// picture, inside it differs; zero strength is the identity.
//
// Tolerances as in SceneGoldenGlTest (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "screenfx/VQ_CentralFX.h"
#include "screenfx/VQ_CloudFX.h"
#include "screenfx/VQ_KolvaneFX.h"
#include "screenfx/VQ_LineFX.h"
#include "tests/screenfx/EffectRenderTest.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes3.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

using effect_test::kPicture;

class Shaders3Golden : public effect_test::EffectRenderTest {
 protected:
  // One class (index into MakeShaders3Effects) in `mode`, changed by `set`.
  test::Image RenderOne(size_t index, int mode,
                        const std::function<void(VQ_FX_Constructor&)>& set = {}) {
    return Render(scenebuild::BuildEffectScene(kPicture, 64, 40, [&] {
      std::vector<VQ_FX_Constructor*> all = scenebuild::MakeShaders3Effects(mode, 48, 20);
      VQ_FX_Constructor* chosen = all[index];
      for (VQ_FX_Constructor* fx : all)
        if (fx != chosen) delete fx;
      if (set) set(*chosen);
      return std::vector<VQ_FX_Constructor*>{chosen};
    }));
  }
};

const char* const kNames[] = {"cloud",    "expand",       "radial_wave", "rotation",
                              "bend",     "kolvane_linear", "kolvane_radial", "kolvane_vortical",
                              "perspective", "stretch"};

TEST_F(Shaders3Golden, EachClassInsideItsMaskOnly) {
  const test::Image plain = Plain();
  for (size_t i = 0; i < 10; ++i) {
    for (int mode : {1, 0}) {
      if (mode == 0 && i != 0) continue;  // the cloud draws on its own grid in mode 0
      const std::string golden = std::string("screenfx/fx3_") + kNames[i] +
                                 (mode == 0 ? "_mode0" : "") + ".png";
      const test::Image image = RenderOne(i, mode);
      EXPECT_EQ(test::CheckGolden(image, golden, 8, 0.5), "") << golden;
      EXPECT_LE(MaxDiff(image, plain, 0, 30), 2) << golden << ": outside the mask";
      EXPECT_GT(MaxDiff(image, plain, 34, 64), 16) << golden << ": inside the mask";
    }
  }
}

TEST_F(Shaders3Golden, ZeroStrengthIsThePlainPicture) {
  const test::Image plain = Plain();
  const struct {
    size_t index;
    std::function<void(VQ_FX_Constructor&)> set;
  } cases[] = {
      {1, [](VQ_FX_Constructor& f) { static_cast<VQ_ExpandFX&>(f).forward.SetValue(0u); }},
      {2, [](VQ_FX_Constructor& f) { static_cast<VQ_RadialWaveFX&>(f).waveAmplitude.SetValue(0u); }},
      {3, [](VQ_FX_Constructor& f) { static_cast<VQ_RotationFX&>(f).speed.SetValue(0u); }},
      {4, [](VQ_FX_Constructor& f) { static_cast<VQ_BendFX&>(f).amplitudeA.SetValue(0u); }},
      {5, [](VQ_FX_Constructor& f) { static_cast<VQ_KolvaneLinear&>(f).amplitude.SetValue(0u); }},
      {6, [](VQ_FX_Constructor& f) { static_cast<VQ_KolvaneRadial&>(f).amplitude.SetValue(0u); }},
      {7, [](VQ_FX_Constructor& f) { static_cast<VQ_KolvaneVortical&>(f).amplitude.SetValue(0u); }},
      {8, [](VQ_FX_Constructor& f) { static_cast<VQ_PerspectiveFX&>(f).forward.SetValue(0u); }},
      {9, [](VQ_FX_Constructor& f) { static_cast<VQ_StretchFX&>(f).amplitudeA.SetValue(0u); }},
  };
  for (const auto& c : cases)
    EXPECT_LE(MaxDiff(RenderOne(c.index, 1, c.set), plain, 0, 64), 2) << kNames[c.index];
}

TEST_F(Shaders3Golden, CentredEffectsStayFiniteAtTheirCentre) {
  // At the centre the flows and the wave normalise a zero vector: the pixel stays the picture's.
  const test::Image plain = Plain();
  for (size_t index : {2u, 6u, 7u}) {
    const test::Image image = RenderOne(index, 1, [](VQ_FX_Constructor& f) {
      static_cast<VQ_CentralBased&>(f).centre.value = {48.5f, 20.5f, 0};
    });
    const test::Rgba p = image.At(48, 20), q = plain.At(48, 20);
    EXPECT_LE(std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b), 48) << kNames[index];
  }
}

TEST_F(Shaders3Golden, TheSceneOfTheTenClassesRenders) {
  const test::Image plain = Plain();
  const test::Image image = Render(scenebuild::BuildShaders3Scene(kPicture));
  EXPECT_LE(MaxDiff(image, plain, 0, 30), 2);
  EXPECT_GT(MaxDiff(image, plain, 34, 64), 16);
}

TEST_F(Shaders3Golden, TheClosingSceneRendersEverySlide) {
  const test::Image plain = Plain();
  const std::vector<uint8_t> scene = scenebuild::BuildScreenfxScene(kPicture);
  // The first slide is the plain light: its effects lie in the right half only.
  const test::Image first = Render(scene, 0.5);
  EXPECT_LE(MaxDiff(first, plain, 0, 30), 2);
  EXPECT_GT(MaxDiff(first, plain, 34, 64), 16);
  for (double t : {6.0, 12.0, 18.0, 24.0, 30.0, 36.0}) {
    const test::Image image = Render(scene, t);
    EXPECT_EQ(image.width, 64u) << t;
  }
}

}  // namespace
