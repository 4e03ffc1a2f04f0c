// Golden renders on the headless GL device, through the headless renderer's own path (load,
// prepare, Update(0), fixed steps to the time, one frame): a scene with an embedded picture at
// two positions of its camera flight, and a two-slide show half-way through a fade.
//
// Tolerances: llvmpipe filters the same way on every run; the margins (max 8, mean 0.5) only
// absorb rounding differences between Mesa versions. Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/gl/GlDevice.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png";

class SceneGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 48;
    test::SceneGlTest::SetUp();
  }
  std::filesystem::path Save(const std::vector<uint8_t>& bytes, const char* name) {
    return WriteFile(name, bytes);
  }
  test::Image Render(const std::filesystem::path& scene, double time, int position) {
    return RenderSceneFile(scene, {.time = time, .picturePosition = position});
  }
};

std::vector<uint8_t> CameraScene() {
  return scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
    slide->mode = 1;
    VQM_Camera& camera = slide->content->camera;
    camera.mode = VQM_Camera::kPath;
    scenebuild::AddCameraStop(camera, 20.0f, 14.0f, 2.0f, 150);
    scenebuild::AddCameraStop(camera, 44.0f, 26.0f, 2.0f, 200);
    camera.SetPathViewSize(64, 40);
  });
}

TEST_F(SceneGolden, EmbeddedPictureAtTwoCameraPositions) {
  const auto scene = Save(CameraScene(), "camera.zeq");
  const test::Image start = Render(scene, 0.0, 2);
  EXPECT_EQ(test::CheckGolden(start, "screenfx/camera_start.png", 8, 0.5), "");
  const test::Image arrived = Render(scene, 2.5, 2);  // past the first leg: at the second stop
  EXPECT_EQ(test::CheckGolden(arrived, "screenfx/camera_second_stop.png", 8, 0.5), "");
  // The two views differ: the camera moved and zoomed.
  EXPECT_GT(test::Compare(start, arrived).maxDiff, 64);
}

TEST_F(SceneGolden, SlideFadeHalfWay) {
  const auto scene = Save(
      scenebuild::WriteScene(scenebuild::Form::kCurrent,
                             [](VQ_SlideShow_Light& show) {
                               scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
                               scenebuild::AddPictureSlide(show, u"Slide 1", kPicture);
                             }),
      "fade.zeq");
  // The first slide starts with its fade-in done (elapsed 1 at time 0); at 10.5 s it is half
  // way through its 1 s fade-out.
  const test::Image half = Render(scene, 10.5, 0);
  EXPECT_EQ(test::CheckGolden(half, "screenfx/fade_half.png", 8, 0.5), "");
  const test::Image full = Render(scene, 5.0, 0);
  const test::Rgba a = half.At(5, 5), b = full.At(5, 5);
  EXPECT_NEAR(a.r, b.r / 2, 3) << test::ToString(a) << " vs " << test::ToString(b);
}

// The built-in scene: the turning circle above "Loading..." in the middle of the screen, at 4:3
// and 16:9, fitted and filled, at its start and a second later.
struct Screen {
  uint32_t width, height;
  int position;
};

class BuiltInScene : public test::SceneGlTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    width_ = GetParam().width;
    height_ = GetParam().height;
    test::SceneGlTest::SetUp();
  }
};

TEST_P(BuiltInScene, ShowsItsCircleAndText) {
  const Screen s = GetParam();
  test::Image first;
  for (const double time : {0.0, 1.0}) {
    const test::Image image = RenderBuiltInScene({.time = time, .picturePosition = s.position});
    const std::string name = "screenfx/builtin_" + std::to_string(s.width) + "x" +
                             std::to_string(s.height) + "_p" + std::to_string(s.position) +
                             (time == 0.0 ? "_0s" : "_1s") + ".png";
    EXPECT_EQ(test::CheckGolden(image, name, 8, 0.5), "") << name;
    int lit = 0, litInMiddle = 0;
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) {
        const bool on = image.At(x, y).r > 128;
        lit += on;
        litInMiddle += on && y > image.height / 8 && y < image.height * 7 / 8 &&
                       x > image.width / 8 && x < image.width * 7 / 8;
      }
    EXPECT_GT(lit, 1000) << name;
    EXPECT_EQ(litInMiddle, lit) << name;  // nothing in the outer eighths
    if (time == 0.0) {
      first = image;
    } else {
      int moved = 0;  // the circle has turned
      for (size_t i = 0; i < image.rgba.size(); i += 4) moved += image.rgba[i] != first.rgba[i];
      EXPECT_GT(moved, 100) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, BuiltInScene,
                         ::testing::Values(Screen{800, 600, 1}, Screen{800, 600, 2},
                                           Screen{1920, 1080, 1}, Screen{1920, 1080, 2}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height) + "_position" +
                                  std::to_string(info.param.position);
                         });

TEST(ZeqrenderOptions, SizeText) {
  struct Case { const char* text; bool ok; uint32_t w, h; };
  const Case cases[] = {{"800x600", true, 800, 600}, {"1920X1080", true, 1920, 1080},
                        {"16384x1", true, 16384, 1}, {"16385x10", false, 0, 0},
                        {"0x10", false, 0, 0},       {"x10", false, 0, 0},
                        {"10x", false, 0, 0},        {"-5x10", false, 0, 0},
                        {"10x10x10", false, 0, 0},   {"99999999999x1", false, 0, 0}};
  for (const Case& c : cases) {
    uint32_t w = 0, h = 0;
    EXPECT_EQ(zeqrender::ParseSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    }
  }
}

}  // namespace
