// The light layers on the headless GL device, through the headless renderer's path: the glass
// ball over a gradient at time 0 and over a picture with black margins (its refraction of the
// light map, the mask's corners and the overlays), and the matrix code after 30 frames from
// seed 1, over the picture and by luminance.
//
// Tolerances as the other goldens (llvmpipe rounding between Mesa versions). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Random.h"
#include "gfx/gl/GlDevice.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_GlassBallLight.h"
#include "screenfx/VQ_MatrixCodeLight.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/LightScenes.h"

namespace {

// Four quadrants of distinct colours.
const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png";

class LightGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 48;
    test::SceneGlTest::SetUp();
    ResetGlassBallPhase();
  }
  void TearDown() override {
    ResetGlassBallPhase();
    base::SRand(1);
    test::SceneGlTest::TearDown();
  }
  // The layer on the picture; a glass ball with its picture switch on takes the picture as its
  // backdrop too.
  std::filesystem::path Save(VQ_2D_Light* layer, const char* name) {
    const std::vector<uint8_t> bytes =
        scenebuild::BuildLayerScene(kPicture, layer, [](VQ_2D_Light& l) {
          auto* ball = dynamic_cast<VQ_GlassBallLight*>(&l);
          if (ball != nullptr && ball->pictureSwitch.value == 1) ball->backdropLink = l.imageLink;
        });
    return WriteFile(name, bytes);
  }
  test::Image Render(const std::filesystem::path& scene, int position, int frames = 1) {
    base::SRand(1);
    return RenderSceneFile(scene, {.picturePosition = position, .frames = frames});
  }
};

TEST_F(LightGolden, GlassBallOnAGradient) {
  auto* ball = new VQ_GlassBallLight();
  ball->topColor.value = 0x00FF0000u;     // blue at the top
  ball->bottomColor.value = 0x000000FFu;  // red at the bottom
  ball->rotationMode.value = 3;
  const test::Image image = Render(Save(ball, "ball_gradient.zeq"), 2);
  EXPECT_EQ(test::CheckGolden(image, "screenfx/glass_gradient.png", 8, 0.5), "");
  // The square's corners show the backdrop through the mask: blue at the top, red below.
  const test::Rgba top = image.At(1, 1), bottom = image.At(1, 46);
  EXPECT_GT(top.b, 200) << test::ToString(top);
  EXPECT_GT(bottom.r, 200) << test::ToString(bottom);
}

TEST_F(LightGolden, GlassBallStillOverThePicture) {
  // Lens 0, still, no overlays: the centre of the ball refracts the middle of the light map,
  // where the four quadrants meet, so it is their mix; the corners show the backdrop.
  auto* ball = new VQ_GlassBallLight();
  ball->pictureSwitch.value = 1;
  ball->rotationMode.value = 0;
  ball->overlay1On.value = 0;
  ball->overlay2On.value = 0;
  const auto scene = Save(ball, "ball_still.zeq");
  const test::Image bare = Render(scene, 1);
  const test::Rgba centre = bare.At(32, 24);
  const test::Rgba tl = bare.At(20, 14), br = bare.At(44, 34);
  EXPECT_GT(centre.r + centre.g + centre.b, 60) << test::ToString(centre);
  // Off the centre the refraction samples one quadrant each: two diagonal probes differ.
  EXPECT_GT(std::abs(tl.r - br.r) + std::abs(tl.g - br.g) + std::abs(tl.b - br.b), 60)
      << test::ToString(tl) << " vs " << test::ToString(br);
}

TEST_F(LightGolden, GlassBallOnThePictureWithBordersAndOverlays) {
  auto* ball = new VQ_GlassBallLight();
  ball->pictureSwitch.value = 1;
  ball->rotationMode.value = 0;
  ball->bandOn.value = 1;
  const auto scene = Save(ball, "ball_picture.zeq");
  const test::Image image = Render(scene, 1);  // fit: black margins above and below
  EXPECT_EQ(test::CheckGolden(image, "screenfx/glass_picture.png", 8, 0.5), "");
  const test::Rgba margin = image.At(32, 1);
  EXPECT_LE(margin.r + margin.g + margin.b, 6) << test::ToString(margin);
  // The overlays draw over the ball: without them the ball looks different.
  auto* bare = new VQ_GlassBallLight();
  bare->pictureSwitch.value = 1;
  bare->rotationMode.value = 0;
  bare->bandOn.value = 1;
  bare->overlay1On.value = 0;
  bare->overlay2On.value = 0;
  EXPECT_GT(test::Compare(image, Render(Save(bare, "ball_bare.zeq"), 1)).maxDiff, 24);
}

TEST_F(LightGolden, MatrixCodeAfterThirtyFrames) {
  auto* code = new VQ_MatrixCodeLight();
  code->normalColor.value = 0x0040FF40u;
  code->brightColor.value = 0x00FFFFFFu;
  code->density.value = 60;
  code->cellSize.value = 6;
  const test::Image image = Render(Save(code, "code.zeq"), 2, 30);
  EXPECT_EQ(test::CheckGolden(image, "screenfx/matrix_code.png", 8, 0.5), "");
}

TEST_F(LightGolden, MatrixCodeByLuminance) {
  auto* code = new VQ_MatrixCodeLight();
  code->normalColor.value = 0x0040FF40u;
  code->brightColor.value = 0x00FFFFFFu;
  code->density.value = 60;
  code->cellSize.value = 6;
  code->backgroundMode.value = 1;
  const test::Image image = Render(Save(code, "code_lum.zeq"), 2, 30);
  EXPECT_EQ(test::CheckGolden(image, "screenfx/matrix_code_luminance.png", 8, 0.5), "");
}

}  // namespace
