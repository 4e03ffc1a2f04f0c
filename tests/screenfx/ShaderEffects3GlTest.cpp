// The cloud, centre, Kolvane and line effects on the headless GL device through the headless
// renderer's own path: one golden per class over corners64x40.png (mode 1, the mask on the
// picture's right half; the cloud in mode 0 as well), the eight scene-supplied effects carried
// as embedded HLSL and played through our fallbacks. Outside the mask every render is the plain
// picture, inside it differs; zero strength is the identity.
//
// Tolerances as in SceneGoldenGlTest (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "screenfx/VQ_CentralFX.h"
#include "screenfx/VQ_CloudFX.h"
#include "screenfx/VQ_KolvaneFX.h"
#include "screenfx/VQ_LineFX.h"
#include "tests/screenfx/EffectRenderTest.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes3.h"
#include "tools/scenebuild/SceneBuilder.h"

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

// Hand-computed displacements over the whole picture (no mask). Four-colour picture: red,
// green above, blue, white below, split at (32, 20); bands picture: rows 0-9 red, 10-29 green,
// 30-39 blue.
class Shaders3Probe : public Shaders3Golden {
 protected:
  std::filesystem::path Picture(const std::string& name,
                                const std::function<uint32_t(int x, int y)>& pixel) {
    const std::vector<uint8_t> bytes = scenebuild::PixelPicture(64, 40, pixel);
    return WriteFile(name + ".dds", bytes);
  }
  std::filesystem::path Quadrants() {
    return Picture("quadrants", [](int x, int y) {
      static const uint32_t kColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
      return kColours[(y >= 20 ? 2 : 0) + (x >= 32 ? 1 : 0)];
    });
  }
  std::filesystem::path Bands() {
    return Picture("bands", [](int, int y) {
      return y < 10 ? 0xFFFF0000u : y < 30 ? 0xFF00FF00u : 0xFF0000FFu;
    });
  }
  // Class `index` in mode 1 over the whole of `picture`, changed by `set`, at `time`.
  test::Image RenderWhole(const std::filesystem::path& picture, size_t index,
                          const std::function<void(VQ_FX_Constructor&)>& set, double time) {
    return Render(scenebuild::BuildEffectScene(picture, 64, 40, [&] {
      std::vector<VQ_FX_Constructor*> all = scenebuild::MakeShaders3Effects(1, 32, 20);
      VQ_FX_Constructor* chosen = all[index];
      for (VQ_FX_Constructor* fx : all)
        if (fx != chosen) delete fx;
      set(*chosen);
      return std::vector<VQ_FX_Constructor*>{chosen};
    }, false), time);
  }
  static bool Near(const test::Rgba& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 24 && std::abs(p.g - g) <= 24 && std::abs(p.b - b) <= 24;
  }
};

TEST_F(Shaders3Probe, RotationByAQuarterTurnMovesEachQuadrant) {
  // A circle about the picture's centre at 2 rad/s; by 0.7 s the turn is 1.4 to 1.8 rad (the
  // first step after load counts as up to 0.2 s). A quadrant's centre, 32 degrees off the x
  // axis, then shows the next quadrant: q = p M with M = (cos, sin; -sin, cos), so at a quarter
  // turn (-16, -10) reads (10, -16), top right.
  const test::Image image = RenderWhole(Quadrants(), 3, [](VQ_FX_Constructor& f) {
    auto& r = static_cast<VQ_RotationFX&>(f);
    r.ellipse.SetValue(1000u);
    r.axisAngle.value = 0;
    r.speed.SetValue(400u);
    r.centre.value = {32, 20, 0};
  }, 0.7);
  EXPECT_TRUE(Near(image.At(16, 10), 0, 255, 0)) << test::ToString(image.At(16, 10));
  EXPECT_TRUE(Near(image.At(48, 10), 255, 255, 255)) << test::ToString(image.At(48, 10));
  EXPECT_TRUE(Near(image.At(48, 30), 0, 0, 255)) << test::ToString(image.At(48, 30));
  EXPECT_TRUE(Near(image.At(16, 30), 255, 0, 0)) << test::ToString(image.At(16, 30));
}

TEST_F(Shaders3Probe, StretchByAHalfAcrossAHorizontalLine) {
  // The line v = 0.5, strength 0.5: row v reads 0.5 + 0.5 (v - 0.5), so the green band
  // (rows 10-29) fills rows 0-39; row 2 reads row 11.25, row 37 row 28.75.
  const test::Image plain = Render(scenebuild::BuildEffectScene(Bands(), 64, 40, [] {
    return std::vector<VQ_FX_Constructor*>{};
  }));
  const test::Image image = RenderWhole(Bands(), 9, [](VQ_FX_Constructor& f) {
    auto& s = static_cast<VQ_StretchFX&>(f);
    s.stretchMode.value = 1;
    s.amplitudeA.SetValue(50u);
    s.centre.value = {32, 20, 0};
  }, 0.5);
  EXPECT_TRUE(Near(plain.At(20, 2), 255, 0, 0));
  for (int y : {2, 20, 37})
    EXPECT_TRUE(Near(image.At(20, y), 0, 255, 0)) << y << ": " << test::ToString(image.At(20, y));
}

TEST_F(Shaders3Probe, ExpandKeepsItsCentre) {
  // Centre (16, 10), strength 1, s 1: a point at r = |(uv - C) Scale.xy| reads
  // C + (uv - C) r. (40, 10) is 24 pixels right, r = 0.375 x 1.6 = 0.6: it reads x 30.4, red.
  const test::Image plain = Render(scenebuild::BuildEffectScene(Quadrants(), 64, 40, [] {
    return std::vector<VQ_FX_Constructor*>{};
  }));
  const test::Image image = RenderWhole(Quadrants(), 1, [](VQ_FX_Constructor& f) {
    auto& e = static_cast<VQ_ExpandFX&>(f);
    e.expandMode.value = 0;
    e.forward.SetValue(200u);
    e.centre.value = {16, 10, 0};
  }, 0.5);
  EXPECT_EQ(image.At(16, 10), plain.At(16, 10));
  EXPECT_TRUE(Near(plain.At(40, 10), 0, 255, 0));
  EXPECT_TRUE(Near(image.At(40, 10), 255, 0, 0)) << test::ToString(image.At(40, 10));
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
  // Seven slides of 12 s, the first from 1 s in: slide k is at its middle at 12 k + 5. The 22
  // effects go round the slides (4 on the first, 3 on each other), each masked to its stripe
  // of the right half, which differs from the plain picture on every slide.
  for (int k = 0; k < 7; ++k) {
    const test::Image image = Render(scene, 12.0 * k + 5.0);
    ASSERT_EQ(image.width, 64u) << k;
    // The underwater slide's objects (water, waterfall in mode 2, radial flow in mode 0) show
    // faintly through its wobble at this size.
    EXPECT_GT(MaxDiff(image, plain, 34, 64), k == 4 ? 4 : 16) << "slide " << k;
    if (k == 0) {
      EXPECT_LE(MaxDiff(image, plain, 0, 30), 2);  // the plain light's left half
    }
  }
}

}  // namespace
