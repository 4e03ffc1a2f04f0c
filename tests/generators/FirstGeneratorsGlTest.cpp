// The air brushes, the lightning, the falling stars, the fireworks and the smoke on the GL
// device through the headless renderer's own path: each object of the generators scene alone
// over a checker, the process stream seeded, 1.5 s into the slide, against its golden.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/generators/generators_gl_tests
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Random.h"
#include "generators/base/VQ_TexParticleGenerator.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/FirstGenerators.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

constexpr int kW = 160, kH = 120;

class FirstGeneratorsGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    ASSERT_TRUE(test::WritePng((Dir() / "checker.png").string(),
                               test::Checker(kW, kH, 16, test::Rgba{30, 36, 60, 255}, test::Rgba{50, 60, 90, 255})));
  }
  // Object `which` alone (none for -1), changed by `tweak` before the scene is written.
  test::Image Render(int which,
                     const std::function<void(VQ_TexParticleGenerator&)>& tweak = nullptr) {
    const std::vector<uint8_t> bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide =
              scenebuild::AddPictureSlide(show, u"Slide 0", Dir() / "checker.png");
          slide->mode = 1;
          if (which < 0) return;
          VQ_ABObj_Constructor* object =
              scenebuild::MakeFirstGenerator(which, {kW / 2.0f, kH / 2.0f, 0.0f});
          if (tweak) tweak(*static_cast<VQ_TexParticleGenerator*>(object));
          scenebuild::AddObject(*slide, object);
        });
    base::SRand(1);
    return RenderSceneBytes(bytes, {.time = 1.5, .picturePosition = 0});
  }
};

TEST_F(FirstGeneratorsGl, EachClassAgainstItsGolden) {
  const char* names[scenebuild::kFirstGeneratorCount] = {
      "bling", "custom_air_brush", "twinkling_stars", "aurora",
      "lightning", "falling_stars", "fireworks", "smoke"};
  for (int i = 0; i < scenebuild::kFirstGeneratorCount; ++i) {
    const test::Image image = Render(i);
    // Every object draws something over the checker.
    int lit = 0;
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) {
        const test::Rgba p = image.At(x, y);
        lit += std::max({p.r, p.g, p.b}) > 110;
      }
    EXPECT_GT(lit, 20) << names[i];
    EXPECT_EQ(test::CheckGolden(image, std::string("generators/") + names[i] + ".png", 8, 0.5), "")
        << names[i];
  }
}

// A generator without a target answers 0 for the light map at every blend mode, so the slide
// keeps its picture: at screen blending the twinkling stars draw over the checker, which stays
// as it was between them.
TEST_F(FirstGeneratorsGl, ScreenBlendWithoutTargetKeepsThePicture) {
  const test::Image plain = Render(-1);
  const test::Image stars =
      Render(2, [](VQ_TexParticleGenerator& g) { g.blendMode.value = 1; });
  int changed = 0;
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x)
      changed += !test::Near(stars.At(x, y), plain.At(x, y), 2);
  EXPECT_GT(changed, 20);            // the stars are drawn
  EXPECT_LT(changed, kW * kH / 10);  // and the checker is still there around them
  EXPECT_TRUE(test::Near(stars.At(2, 2), plain.At(2, 2), 1));
}

}  // namespace
