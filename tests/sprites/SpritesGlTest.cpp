// The sprite effects on the GL device through the headless renderer's own path (scene written
// by the scene builder, loaded, prepared and drawn by zeqrender): the sprites1 scene (snow,
// bouncing bubbles, rain, a discharge) at 1 s and 3 s against its goldens; each object alone
// changes the picture only where it can reach; the discharge without its glow picture still
// shows the picture under it; the explosion burns inside its sprite.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/sprites_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "sprites/fx/VQ_DischargeFXConstructor.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/ExplosionObject.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/scenebuild/SpriteScenes.h"

namespace {

constexpr int kW = 160, kH = 120;

class SpritesGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    // A dark blue-grey backdrop with a faint checker, 320 x 240.
    ASSERT_TRUE(test::WritePng((Dir() / "backdrop.png").string(),
                               test::Checker(320, 240, 40, test::Rgba{30, 38, 56, 255},
                                             test::Rgba{44, 52, 72, 255})));
  }
  test::Image Render(const std::vector<uint8_t>& bytes, double time) {
    return RenderSceneBytes(bytes, {.time = time, .picturePosition = 0});
  }
  std::vector<uint8_t> Scene(const std::function<void(VQ_SlideContainer&)>& add) {
    return scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", Dir() / "backdrop.png");
      slide->mode = 1;
      add(*slide);
    });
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
};

TEST_F(SpritesGl, Sprites1SceneAtOneAndThreeSeconds) {
  const std::vector<uint8_t> bytes = scenebuild::BuildSprites1Scene(Dir() / "backdrop.png");
  const test::Image plain = Render(Scene([](VQ_SlideContainer&) {}), 1.0);
  const test::Image first = Render(bytes, 1.0);
  const test::Image later = Render(bytes, 3.0);
  EXPECT_GT(MaxDiff(first, plain, 0, 0, kW, kH), 60);
  EXPECT_GT(MaxDiff(first, later, 0, 0, kW, kH), 40);  // everything moved
  EXPECT_EQ(test::CheckGolden(first, "sprites/sprites1_1s.png", 8, 0.5), "");
  EXPECT_EQ(test::CheckGolden(later, "sprites/sprites1_3s.png", 8, 0.5), "");
}

TEST_F(SpritesGl, DischargeGlowsBetweenItsEnds) {
  const test::Image plain = Render(Scene([](VQ_SlideContainer&) {}), 0.5);
  for (const bool glow : {true, false}) {
    SCOPED_TRACE(glow);
    const test::Image arc = Render(Scene([&](VQ_SlideContainer& slide) {
                                     auto* d = new VQ_DischargeFXConstructor();
                                     d->spriteCount.value = 6;
                                     d->size.value = 30;
                                     d->startPoint.value = {40.0f, 120.0f, 0.0f};
                                     d->endPoint.value = {280.0f, 120.0f, 0.0f};
                                     if (glow) d->overlayLink = scenebuild::LibraryImageLink(2022);
                                     scenebuild::AddObject(slide, d);
                                   }),
                                   0.5);
    // Bright along the arc (the middle row of the target), the picture kept far from it.
    EXPECT_GT(MaxDiff(arc, plain, 30, 50, 130, 70), 80);
    EXPECT_LE(MaxDiff(arc, plain, 0, 0, kW, 20), 2);
    EXPECT_LE(MaxDiff(arc, plain, 0, 100, kW, kH), 2);
  }
}

// The explosion (effect 5101 with the fixture's gradient and noise) of 160 pixels at the middle
// of the 320 x 240 picture: a fire ball, hot in the middle, the picture kept beyond its sprite
// (x 40..120, y 30..90 of the target), its noise moving on from one second to the next; without
// its gradient nothing shows.
TEST_F(SpritesGl, ExplosionBurnsInsideItsSprite) {
  const auto explosion = [&](bool gradient) {
    return Scene([&](VQ_SlideContainer& slide) {
      scenebuild::AddObject(slide, scenebuild::MakeExplosion(160.0f, 120.0f, 160, false, gradient));
    });
  };
  const test::Image plain = Render(Scene([](VQ_SlideContainer&) {}), 1.5);
  const test::Image fire = Render(explosion(true), 1.5);
  const test::Image later = Render(explosion(true), 2.5);
  const test::Rgba centre = fire.At(80, 60);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.r, centre.b + 60);
  EXPECT_GT(MaxDiff(fire, plain, 70, 50, 90, 70), 120);
  EXPECT_LE(MaxDiff(fire, plain, 0, 0, kW, 28), 2);
  EXPECT_LE(MaxDiff(fire, plain, 0, 92, kW, kH), 2);
  EXPECT_LE(MaxDiff(fire, plain, 0, 0, 38, kH), 2);
  EXPECT_GT(MaxDiff(fire, later, 40, 30, 120, 90), 20);
  EXPECT_EQ(test::CheckGolden(fire, "sprites/explosion_1500ms.png", 8, 0.5), "");
  EXPECT_LE(MaxDiff(Render(explosion(false), 1.5), plain, 0, 0, kW, kH), 2);
}

}  // namespace
