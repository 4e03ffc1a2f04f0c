// The explosion on the GL device through the headless renderer's own path (scene written by the
// scene builder with our library's effect 5101 and the fixture's gradient and noise, loaded,
// prepared and drawn by zeqrender): a fire ball over the picture at its position, hot in the
// middle and clear beyond its sprite, against a golden; it moves from one second to the next;
// without its gradient it leaves the picture as it was.
//
// Regenerate the golden with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/explosion_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/ExplosionObject.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

constexpr int kW = 160, kH = 120;

class ExplosionGl : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::GlTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane_explosion_gl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(test::WritePng((dir_ / "backdrop.png").string(),
                               test::Checker(320, 240, 40, test::Rgba{30, 38, 56, 255},
                                             test::Rgba{44, 52, 72, 255})));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    test::GlTest::TearDown();
  }
  // The slide with an explosion of 160 pixels at (160, 120) of the 320 x 240 picture (none when
  // `explosion` is false).
  std::vector<uint8_t> Scene(bool explosion, bool gradient) {
    return scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide =
          scenebuild::AddPictureSlide(show, u"Slide 0", dir_ / "backdrop.png");
      slide->mode = 1;
      if (explosion)
        scenebuild::AddObject(*slide, scenebuild::MakeExplosion(160.0f, 120.0f, 160, false, gradient));
    });
  }
  test::Image Render(const std::vector<uint8_t>& bytes, double time) {
    const auto scene = dir_ / "scene.zeq";
    std::ofstream(scene, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    zeqrender::Options options;
    options.width = kW;
    options.height = kH;
    options.time = time;
    options.picturePosition = 0;
    const zeqrender::Picture p = zeqrender::RenderScene(Dev(), scene, options);
    test::Image image;
    image.width = p.width;
    image.height = p.height;
    image.rgba = p.rgba;
    return image;
  }
  // The largest channel difference over the rectangle [x0, x1) x [y0, y1) of the target.
  static int MaxDiff(const test::Image& a, const test::Image& b, uint32_t x0, uint32_t y0,
                     uint32_t x1, uint32_t y1) {
    int worst = 0;
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }

  std::filesystem::path dir_;
};

TEST_F(ExplosionGl, FireBallAtItsPosition) {
  const test::Image plain = Render(Scene(false, false), 1.5);
  const test::Image fire = Render(Scene(true, true), 1.5);
  const test::Image later = Render(Scene(true, true), 2.5);
  // The sprite spans x 40..120 and y 30..90 of the target (80 of the 160 x 120 target's
  // picture pixels per side, half the picture): hot and red-yellow in the middle, the picture
  // kept outside it.
  const test::Rgba centre = fire.At(80, 60);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.r, centre.b + 60);
  EXPECT_GT(MaxDiff(fire, plain, 70, 50, 90, 70), 120);
  EXPECT_LE(MaxDiff(fire, plain, 0, 0, kW, 28), 2);
  EXPECT_LE(MaxDiff(fire, plain, 0, 92, kW, kH), 2);
  EXPECT_LE(MaxDiff(fire, plain, 0, 0, 38, kH), 2);
  EXPECT_GT(MaxDiff(fire, later, 40, 30, 120, 90), 20);  // the noise moved on
  EXPECT_EQ(test::CheckGolden(fire, "sprites/explosion_1500ms.png", 8, 0.5), "");
}

TEST_F(ExplosionGl, WithoutItsGradientNothingShows) {
  const test::Image plain = Render(Scene(false, false), 1.5);
  EXPECT_LE(MaxDiff(Render(Scene(true, false), 1.5), plain, 0, 0, kW, kH), 2);
}

}  // namespace
