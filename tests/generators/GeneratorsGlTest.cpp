// Generators on the GL device through the headless renderer's own path (scene written by the
// scene builder, loaded, prepared and drawn by zeqrender): a test generator draws a 50 % red
// square over a checker with each pass and blend mode. Mode 0 through our library's effect
// matches the fixed-function draw of the same square within 1; every mode leaves the picture
// unchanged where it draws nothing, and composes a white-cleared two-layer mask as it does the
// black-cleared single layer; goldens pin how screen, colour dodge and sum look.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/generators/generators_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/generators/SquareGenerator.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

constexpr int kW = 64, kH = 48;

class GeneratorsGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    test::SquareGenerator::Register();
    ASSERT_TRUE(test::WritePng((Dir() / "checker.png").string(),
                               test::Checker(kW, kH, 8, test::Rgba{200, 200, 200, 255}, test::Rgba{40, 60, 90, 255})));
    test::Image white;
    white.width = white.height = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    ASSERT_TRUE(test::WritePng((Dir() / "white.png").string(), white));
  }
  // The checker with (optionally) one test generator: a 50 % red square of side 20 centred.
  test::Image Render(bool withGenerator, int pass, int mode, bool effect) {
    const std::vector<uint8_t> bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide =
              scenebuild::AddPictureSlide(show, u"Slide 0", Dir() / "checker.png");
          slide->mode = 1;
          if (!withGenerator) return;
          auto* g = new test::SquareGenerator();
          g->pass = pass;
          g->centre.value = {32, 24, 0};
          g->half = 10;
          g->blendMode.value = mode;
          g->primary.color.value = 0x0000FF;  // red
          g->primary.alpha.SetValue(50, nullptr);
          // One picture per layer.
          for (int i = 0; i <= pass; ++i)
            g->images.push_back(scenebuild::EmbeddedImageLink(Dir() / "white.png"));
          if (effect) g->effectLink = scenebuild::LibraryEffectLink(4011);
          scenebuild::AddObject(*slide, g);
        });
    return RenderSceneBytes(bytes, {.time = 0.1, .picturePosition = 0});
  }
  static bool InSquare(uint32_t x, uint32_t y) {
    return x >= 20 && x < 44 && y >= 12 && y < 36;  // the square with a pixel of margin
  }
  // The largest channel difference inside (or outside) the square.
  static int MaxDiff(const test::Image& a, const test::Image& b, bool inside) {
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        if (InSquare(x, y) != inside) continue;
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
};

TEST_F(GeneratorsGl, NormalModeMatchesFixedFunction) {
  const test::Image plain = Render(false, 0, 0, false);
  const test::Image fixed = Render(true, 0, 0, false);
  // The fixed-function square: red at 50 % over the checker.
  const test::Rgba centre = fixed.At(32, 24), under = plain.At(32, 24);
  EXPECT_NEAR(centre.r, (255 * 127 + under.r * 128) / 255, 2) << test::ToString(centre);
  for (const int pass : {0, 1}) {
    const test::Image effect = Render(true, pass, 0, true);
    EXPECT_LE(MaxDiff(effect, fixed, true), 1) << "pass " << pass;
    EXPECT_LE(MaxDiff(effect, plain, false), 1) << "pass " << pass;
  }
}

TEST_F(GeneratorsGl, EveryBlendModeLeavesThePictureAloneOutsideItsParticles) {
  const test::Image plain = Render(false, 0, 0, false);
  const char* goldens[] = {"generators/blend0.png", "generators/blend1_screen.png",
                           "generators/blend2_dodge.png", "generators/blend3_sum.png"};
  for (int mode = 0; mode < 4; ++mode) {
    const test::Image single = Render(true, 0, mode, true);
    EXPECT_LE(MaxDiff(single, plain, false), 1) << "mode " << mode;
    EXPECT_GT(MaxDiff(single, plain, true), 20) << "mode " << mode;
    EXPECT_EQ(test::CheckGolden(single, goldens[mode], 8, 0.5), "") << mode;
    // The same square from a white-cleared mask of two layers composes the same.
    const test::Image joined = Render(true, 1, mode, true);
    EXPECT_LE(MaxDiff(joined, single, true), 1) << "mode " << mode;
    EXPECT_LE(MaxDiff(joined, plain, false), 1) << "mode " << mode;
  }
}

}  // namespace
