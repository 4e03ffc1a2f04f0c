// Golden renders of the ribbon lines on the headless GL device, each line alone on the
// backdrop, written by the lines scene's builders and drawn by the headless renderer's own path
// (random stream at 1, prepare and pre-warm, fixed steps to the time, one frame): the growing
// line with its glow in the light map, the sliding line multiplied into the picture at picture
// positions fill and fit (the off-screen surface and the picture must line up), the shooting
// line's waving trails with glowing heads, the waving line with its head.
//
// Tolerances as the particle goldens (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/particle_effects/lines_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "particle_effects/ParticleEffectClasses.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/LineScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

const std::filesystem::path kSource(GLIMVANE_SOURCE_DIR);
const std::filesystem::path kPicture = kSource / "resources/library/pictures/backdrop5.png";

class LineGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 48;
    test::SceneGlTest::SetUp();
    RegisterParticleEffectClasses();
  }
  test::Image Render(const char* name, void (*add)(VQ_SlideContainer&), double time,
                     int picturePosition = 2) {
    const auto bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
          slide->mode = 1;
          add(*slide);
        });
    return RenderSceneFile(WriteFile(std::string(name) + ".zeq", bytes),
                           {.time = time, .picturePosition = picturePosition});
  }
};

TEST_F(LineGolden, GrowingLineGlowsInTheLightMap) {
  const test::Image image = Render("growing", &scenebuild::AddGrowingLine, 2.0);
  EXPECT_EQ(test::CheckGolden(image, "lines/growing_glow2.png", 8, 0.5), "");
}

TEST_F(LineGolden, SlidingLineMultipliesAtFillAndFit) {
  const test::Image fill = Render("sliding_fill", &scenebuild::AddSlidingLine, 2.0, 2);
  EXPECT_EQ(test::CheckGolden(fill, "lines/sliding_multiply_fill.png", 8, 0.5), "");
  const test::Image fit = Render("sliding_fit", &scenebuild::AddSlidingLine, 2.0, 1);
  EXPECT_EQ(test::CheckGolden(fit, "lines/sliding_multiply_fit.png", 8, 0.5), "");
}

TEST_F(LineGolden, ShootingLineTrailsAndGlowingHeads) {
  const test::Image image = Render("shooting", &scenebuild::AddShootingLine, 2.5);
  EXPECT_EQ(test::CheckGolden(image, "lines/shooting.png", 8, 0.5), "");
}

TEST_F(LineGolden, WavingLineWithItsHead) {
  const test::Image image = Render("waving", &scenebuild::AddWavingLine, 1.3);
  EXPECT_EQ(test::CheckGolden(image, "lines/waving.png", 8, 0.5), "");
}

}  // namespace
