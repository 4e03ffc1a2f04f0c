// The clock on the GL device through the headless renderer's own path (scene written by the
// scene builder, loaded, prepared and drawn by zeqrender) with our library's mesh, dial and
// hands, at injected times of day: the dial upright and the hands where the time says.
//
// Regenerate the golden with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/sprites_gl_tests --gtest_filter='ClockGl*'
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "sprites/mesh/WallClock.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/ClockScene.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

constexpr int kW = 320, kH = 240;
constexpr int kCx = 160, kCy = 120;
constexpr unsigned kSize = 220;

class ClockGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    ASSERT_TRUE(test::WritePng((Dir() / "backdrop.png").string(),
                               test::Checker(kW, kH, 40, test::Rgba{60, 90, 70, 255},
                                             test::Rgba{70, 100, 80, 255})));
    scene_ = WriteFile("clock.zeq", scenebuild::WriteScene(scenebuild::Form::kCurrent,
                                                           [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Clock", Dir() / "backdrop.png");
      slide->mode = 1;
      scenebuild::AddClock(*slide, kCx, kCy, kSize);
    }));
  }
  void TearDown() override {
    SetLocalTimeSource(nullptr);
    test::SceneGlTest::TearDown();
  }
  test::Image RenderAt(int h, int m, int s) {
    EXPECT_TRUE(SetFixedLocalTime(h, m, s));
    return RenderSceneFile(scene_, {.time = 0.5, .picturePosition = 0});
  }
  // The darkest pixel (sum of channels) within 2 pixels of the point `r` pixels from the
  // centre in the direction of `degrees` clockwise from 12.
  static int DarkestNear(const test::Image& image, float degrees, float r) {
    const float a = degrees * 3.14159265f / 180.0f;
    const int x = kCx + static_cast<int>(std::lround(r * std::sin(a)));
    const int y = kCy - static_cast<int>(std::lround(r * std::cos(a)));
    int darkest = 3 * 255;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const test::Rgba p = image.At(static_cast<uint32_t>(x + dx), static_cast<uint32_t>(y + dy));
        darkest = std::min(darkest, p.r + p.g + p.b);
      }
    return darkest;
  }

  std::filesystem::path scene_;
};

TEST_F(ClockGl, HandsStandWhereTheInjectedTimeSays) {
  const test::Image tenPast = RenderAt(10, 8, 0);  // hour hand 304 degrees, minute hand 48
  const test::Image halfPast = RenderAt(3, 30, 0);  // 105 and 180
  // The face is light; a hand is dark along its direction, half way out.
  const int face = 3 * 150;
  EXPECT_LT(DarkestNear(tenPast, 304.0f, 30.0f), face);
  EXPECT_LT(DarkestNear(tenPast, 48.0f, 45.0f), face);
  EXPECT_GT(DarkestNear(tenPast, 180.0f, 45.0f), face);
  EXPECT_LT(DarkestNear(halfPast, 105.0f, 30.0f), face);
  EXPECT_LT(DarkestNear(halfPast, 180.0f, 45.0f), face);
  EXPECT_GT(DarkestNear(halfPast, 48.0f, 45.0f), face);
  // The dial is upright: the long mark at 12 is dark, the face beside it light.
  EXPECT_LT(DarkestNear(tenPast, 0.0f, 96.0f), face);
  EXPECT_GT(DarkestNear(tenPast, 15.0f, 80.0f), face);
  EXPECT_EQ(test::CheckGolden(tenPast, "sprites/clock_10_08_00.png", 8, 0.5), "");
}

}  // namespace
