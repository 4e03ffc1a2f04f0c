// The plant, the static animation, the rays, the path animation and the Brownian animation on
// the GL device through the headless renderer's path (scene written by the scene builder,
// drawn by zeqrender) with our library's effects and pictures: at blend mode 1 the checker
// stays as it is around them (none of them takes the light map; the rays only with an effect
// and a target), the pictures are drawn inside, and goldens pin how they look. The generators
// scene loads and draws.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/generators/generators_gl_tests
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generators/VQ_AnimatedFont.h"
#include "generators/VQ_BrownAnimation.h"
#include "generators/VQ_PathAnimtion.h"
#include "generators/VQ_Plant.h"
#include "generators/VQ_RadialRays.h"
#include "generators/single/ZQK_ParticlePathCtrl.h"
#include "generators/single/ZQK_SingleParticle.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

constexpr int kW = 64, kH = 48;

class GeneratorsIIGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    ASSERT_TRUE(test::WritePng((Dir() / "checker.png").string(),
                               test::Checker(kW, kH, 8, test::Rgba{200, 200, 200, 255}, test::Rgba{40, 60, 90, 255})));
  }
  test::Image RenderBytes(const std::vector<uint8_t>& bytes, double time) {
    return RenderSceneBytes(bytes, {.time = time, .picturePosition = 0});
  }
  // The checker, with the object `make` gives (none when it is empty).
  test::Image Render(const std::function<VQ_ABObj_Constructor*()>& make, double time = 0.5) {
    return RenderBytes(
        scenebuild::WriteScene(scenebuild::Form::kCurrent,
                               [&](VQ_SlideShow_Light& show) {
                                 VQ_SlideContainer* slide = scenebuild::AddPictureSlide(
                                     show, u"Slide 0", Dir() / "checker.png");
                                 slide->mode = 1;
                                 if (make) scenebuild::AddObject(*slide, make());
                               }),
        time);
  }
  // The picture's rectangle: 24 x 36 about the centre, with a pixel of margin.
  static bool InPicture(uint32_t x, uint32_t y) { return x >= 19 && x < 45 && y >= 5 && y < 43; }
  static int MaxDiff(const test::Image& a, const test::Image& b, bool inside) {
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        if (InPicture(x, y) != inside) continue;
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
  template <class T>
  static T* Picture(int picture, int pack) {
    auto* g = new T();
    g->rectangle.SetFromSize(24, 36, {32, 24, 0});
    g->centre.value = {32, 24, 0};
    g->images.push_back(scenebuild::LibraryImageLink(picture));
    g->resourceImages = pack;
    g->blendMode.value = 1;
    return g;
  }
};

TEST_F(GeneratorsIIGl, PlantAndStaticAnimationKeepTheCheckerAroundThemAtBlendOne) {
  const test::Image plain = Render(nullptr);
  const test::Image plant = Render([] {
    auto* g = Picture<VQ_Plant>(4102, 0);
    g->frequency.SetValue(20, nullptr);
    g->bendMagnitude.SetValue(50, nullptr);
    g->swayClock.SetValue(100, nullptr);
    return g;
  });
  EXPECT_LE(MaxDiff(plant, plain, false), 1);
  EXPECT_GT(MaxDiff(plant, plain, true), 40);
  EXPECT_EQ(test::CheckGolden(plant, "generators/plant.png", 8, 0.5), "");

  const auto flapping = [] {
    auto* g = Picture<VQ_StaticAnimation>(4103, 1);
    g->frameClock.SetValue(100, nullptr);  // the pack's own pace, 0.1 s a frame
    return g;
  };
  const test::Image flap = Render(flapping, 0.05);
  EXPECT_LE(MaxDiff(flap, plain, false), 1);
  EXPECT_GT(MaxDiff(flap, plain, true), 40);
  EXPECT_EQ(test::CheckGolden(flap, "generators/static_animation.png", 8, 0.5), "");
  // A frame later the wings are wide.
  const test::Image later = Render(flapping, 0.15);
  EXPECT_GT(MaxDiff(later, flap, true), 40);
}

// Rays of length 20 about the centre stay inside the picture's rectangle drawn fixed-function
// (no effect) at blend 1; with effect 4011 the same fan is composed by screen.
TEST_F(GeneratorsIIGl, RaysKeepTheCheckerAroundThemWithAndWithoutEffect) {
  const test::Image plain = Render(nullptr);
  for (const bool effect : {false, true}) {
    const test::Image rays = Render([effect] {
      auto* g = new VQ_RadialRays();
      g->centre.value = {32, 24, 0};
      g->rayLength.value = 12;
      g->rayWidth.value = 6;
      g->rayCount.value = 6;
      g->rotationClock.SetValue(0, nullptr);
      g->images.push_back(scenebuild::LibraryImageLink(4111));
      g->blendMode.value = 1;
      g->primary.color.value = 0x0000FFu;  // red
      if (effect) g->effectLink = scenebuild::LibraryEffectLink(4011);
      return g;
    });
    EXPECT_LE(MaxDiff(rays, plain, false), 1) << effect;
    EXPECT_GT(MaxDiff(rays, plain, true), 40) << effect;
    EXPECT_EQ(test::CheckGolden(rays, effect ? "generators/rays_screen.png" : "generators/rays.png",
                                8, 0.5),
              "");
  }
}

TEST_F(GeneratorsIIGl, PathAndBrownianPicturesDraw) {
  const test::Image plain = Render(nullptr);
  const test::Image walker = Render([] {
    auto* g = new VQ_PathAnimtion();
    g->path.AddPoint(DX_SmartPnt({24, 24, 0}), nullptr);
    g->path.AddPoint(DX_SmartPnt({40, 24, 0}), nullptr);
    g->moveSpeed.SetValue(5, nullptr);  // 15 units a second
    g->pictureSize.SetValue(30, nullptr);
    g->orientation.value = 2;
    g->images.push_back(scenebuild::LibraryImageLink(4103));
    g->resourceImages = 1;
    return g;
  });
  EXPECT_LE(MaxDiff(walker, plain, false), 1);
  EXPECT_GT(MaxDiff(walker, plain, true), 40);
  EXPECT_EQ(test::CheckGolden(walker, "generators/path_animation.png", 8, 0.5), "");
  const test::Image drift = Render([] {
    auto* g = new VQ_BrownAnimation();
    g->region.SetFromSize(10, 20, {32, 24, 0});
    g->count.value = 3;
    g->pictureSize.SetValue(15, nullptr);
    g->driftSpeed.SetValue(0, nullptr);  // standing where they appeared
    g->images.push_back(scenebuild::LibraryImageLink(4103));
    g->resourceImages = 1;
    return g;
  });
  EXPECT_LE(MaxDiff(drift, plain, false), 1);
  EXPECT_GT(MaxDiff(drift, plain, true), 40);
  // Where they appeared comes from the process stream, which the renderer seeds at 1.
  EXPECT_EQ(test::CheckGolden(drift, "generators/brown_animation.png", 8, 0.5), "");
}

// Three digit glyphs at half size about the centre; a tenth of a second later each shows its
// other tint.
TEST_F(GeneratorsIIGl, FontGlyphsScaledAboutTheCentreChangeTint) {
  const test::Image plain = Render(nullptr);
  const auto digits = [] {
    auto* g = new VQ_AnimatedFont();
    g->centre.value = {32, 24, 0};
    g->scale.SetValue(50, nullptr);
    g->frameClock.SetValue(100, nullptr);
    for (int k = 1; k <= 3; ++k) {
      g->glyphImages.push_back(scenebuild::LibraryImageLink(4120 + k));
      g->stored.push_back(VQ_GenParticle(-4.0f + 24.0f * static_cast<float>(k - 1), 0, 0));
    }
    return g;
  };
  const test::Image first = Render(digits, 0.05);
  // At half size about (32, 24) the line spans x 14..58 and y 12..36.
  EXPECT_GT(MaxDiff(first, plain, true), 40);
  for (uint32_t x = 0; x < kW; ++x) {
    EXPECT_EQ(test::ToString(first.At(x, 4)), test::ToString(plain.At(x, 4))) << x;
    EXPECT_EQ(test::ToString(first.At(x, 44)), test::ToString(plain.At(x, 44))) << x;
  }
  EXPECT_EQ(test::CheckGolden(first, "generators/animated_font.png", 8, 0.5), "");
  const test::Image later = Render(digits, 0.15);
  EXPECT_GT(MaxDiff(later, first, true), 40);
}

// The leaf on a still quad, then turning about its centre (the first frame of the slide turns
// it by the clock cap, 0.2 s worth, then 90 degrees a second);
// the leaf at a quarter of its size running along a line. Only the pictures' rectangles change.
TEST_F(GeneratorsIIGl, SingleParticleObjectsDrawTheirQuad) {
  const test::Image plain = Render(nullptr);
  const auto leaf = [](unsigned spin) {
    auto* o = new ZQK_StaticObject();
    o->quad.SetFromSize(18, 36, {32, 24, 0});
    o->spin.SetValue(spin, nullptr);
    scenebuild::UseOurParticleLook(o->appearance, scenebuild::LibraryImageLink(4102));
    return o;
  };
  const test::Image still = Render([&] { return leaf(0); });
  EXPECT_LE(MaxDiff(still, plain, false), 1);
  EXPECT_GT(MaxDiff(still, plain, true), 40);
  const test::Image turned = Render([&] { return leaf(225); });  // 90 degrees a second
  EXPECT_GT(MaxDiff(turned, still, true), 40);
  EXPECT_EQ(test::CheckGolden(turned, "generators/static_object.png", 8, 0.5), "");

  const test::Image runner = Render([] {
    auto* o = new ZQK_SigleObjectPath();
    o->path.AddPoint(DX_SmartPnt({26, 24, 0}), nullptr);
    o->path.AddPoint(DX_SmartPnt({38, 24, 0}), nullptr);
    o->stepSpeed.SetValue(5, nullptr);
    o->orientation.value = ZQK_SigleObjectPath::kMirrorLeft;
    scenebuild::UseOurParticleLook(o->appearance, scenebuild::LibraryImageLink(4102));
    o->appearance.size.Assign(25);  // 16 x 32
    return o;
  });
  EXPECT_LE(MaxDiff(runner, plain, false), 1);
  EXPECT_GT(MaxDiff(runner, plain, true), 40);
  EXPECT_EQ(test::CheckGolden(runner, "generators/single_object_path.png", 8, 0.5), "");
}

TEST_F(GeneratorsIIGl, GeneratorsSceneDraws) {
  test::Image big;
  big.width = 640;
  big.height = 480;
  big.rgba.assign(640 * 480 * 4, 255);
  for (size_t i = 0; i < big.rgba.size(); i += 4) big.rgba[i] = 30;
  ASSERT_TRUE(test::WritePng((Dir() / "big.png").string(), big));
  const test::Image image = RenderBytes(scenebuild::BuildGeneratorsScene(Dir() / "big.png"), 0.5);
  ASSERT_EQ(image.width, static_cast<uint32_t>(kW));
  // The plant's and the flapping shape's cells (the third row; a tenth of the picture's size
  // here) are no longer the plain picture.
  for (const uint32_t cx : {8u, 24u}) {
    int changed = 0;
    for (uint32_t y = 26; y < 35; ++y)
      for (uint32_t x = cx - 3; x < cx + 3; ++x)
        changed += std::abs(image.At(x, y).g - image.At(63, 47).g) > 10;
    EXPECT_GT(changed, 2) << cx;
  }
}

}  // namespace
