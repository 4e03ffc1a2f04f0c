// The texts scene on the GL device through the headless renderer: both text families, the
// shadow under the second title, the quad texts scrolling through on their timelines and the
// sprites scrolling tile by tile.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/texts/texts_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/TextScenes.h"

namespace {

class TextsGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 320;
    height_ = 240;
    test::SceneGlTest::SetUp();
  }
  void Render(double time, test::Image& image) {
    if (scene_.empty()) {
      // A 640 x 480 backdrop, blue-grey getting lighter downwards.
      test::Image backdrop;
      backdrop.width = 640;
      backdrop.height = 480;
      backdrop.rgba.resize(640 * 480 * 4);
      for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
          backdrop.Set(x, y, test::Rgba{static_cast<uint8_t>(40 + y / 16),
                                        static_cast<uint8_t>(50 + y / 16),
                                        static_cast<uint8_t>(70 + y / 12), 255});
      const auto picture = Dir() / "backdrop.png";
      ASSERT_TRUE(test::WritePng(picture.string(), backdrop));
      scene_ = WriteFile("texts.zeq", scenebuild::BuildTextsScene(picture));
    }
    image = RenderSceneFile(scene_, {.time = time, .picturePosition = 0});
  }
  std::filesystem::path scene_;
};

TEST_F(TextsGl, BothFamiliesDraw) {
  test::Image early, later;
  Render(1.5, early);
  Render(3.0, later);
  ASSERT_EQ(later.width, 320u);
  EXPECT_EQ(test::CheckGolden(early, "texts/texts_1.5s.png", 8, 0.5), "");
  EXPECT_EQ(test::CheckGolden(later, "texts/texts_3s.png", 8, 0.5), "");
  // The titles (both families) are white where their letters are; the shadowed one has dark
  // pixels just right of and below its letters, the plain one none.
  int white = 0, shadow = 0, plainDark = 0;
  for (uint32_t y = 0; y < 70; ++y)
    for (uint32_t x = 0; x < later.width; ++x) {
      const test::Rgba c = later.At(x, y);
      white += c.r > 220 && c.g > 220 && c.b > 220;
      const bool dark = c.r < 25 && c.g < 30 && c.b < 40;
      (y > 40 ? shadow : plainDark) += dark && x < 160;
    }
  EXPECT_GT(white, 400);
  EXPECT_GT(shadow, 40);
  EXPECT_EQ(plainDark, 0);
  // The scrolling sprites have moved between the two times.
  int moved = 0;
  for (uint32_t y = 80; y < 180; ++y)
    for (uint32_t x = 170; x < 300; ++x) moved += early.At(x, y).r != later.At(x, y).r;
  EXPECT_GT(moved, 200);
}

}  // namespace
