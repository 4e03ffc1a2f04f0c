// Falling leaves on the GL device through the headless renderer's own path: a slide of leaves
// (our leaf mesh and picture, embedded by the scene builder) at 1 s and 3 s against its
// goldens. The leaves show, move between the two times and leave most of the picture as it is.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/sprites_gl_tests --gtest_filter='Leaves*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/LeafScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

constexpr int kW = 160, kH = 120;

class LeavesGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    ASSERT_TRUE(test::WritePng((Dir() / "backdrop.png").string(),
                               test::Checker(320, 240, 40, test::Rgba{30, 38, 56, 255},
                                             test::Rgba{44, 52, 72, 255})));
  }
  std::vector<uint8_t> Scene(unsigned leaves) {
    return scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Leaves", Dir() / "backdrop.png");
      slide->mode = 1;
      if (leaves > 0) scenebuild::AddFallingLeaves(*slide, leaves);
    });
  }
  test::Image Render(const std::vector<uint8_t>& bytes, double time) {
    return RenderSceneBytes(bytes, {.time = time, .picturePosition = 0});
  }
  // The share of pixels whose colour differs by more than 24 in a channel.
  static double Changed(const test::Image& a, const test::Image& b) {
    int changed = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        if (std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24)
          ++changed;
      }
    return static_cast<double>(changed) / (a.width * a.height);
  }
};

TEST_F(LeavesGl, LeavesFallOverThePictureAtOneAndThreeSeconds) {
  const std::vector<uint8_t> bytes = Scene(30);
  const test::Image plain = Render(Scene(0), 1.0);
  const test::Image first = Render(bytes, 1.0);
  const test::Image later = Render(bytes, 3.0);
  EXPECT_GT(Changed(first, plain), 0.02);
  EXPECT_LT(Changed(first, plain), 0.5);
  EXPECT_GT(Changed(first, later), 0.02);  // they moved
  EXPECT_EQ(test::CheckGolden(first, "sprites/leaves_1s.png", 8, 0.5), "");
  EXPECT_EQ(test::CheckGolden(later, "sprites/leaves_3s.png", 8, 0.5), "");
}

}  // namespace
