// The 3D mesh objects on the GL device through the headless renderer's own path (scene written
// by the scene builder, loaded, prepared and drawn by zeqrender): the meshes scene at 1 s and
// 3 s against its goldens (the clock at 10:08:00).
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/sprites_gl_tests --gtest_filter='MeshesGl.*'
#include <gtest/gtest.h>

#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "sprites/mesh/WallClock.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/MeshScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

constexpr int kW = 320, kH = 240;

class MeshesGl : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::SceneGlTest::SetUp();
    // A dark green-grey backdrop with a faint checker, 320 x 240.
    ASSERT_TRUE(test::WritePng((Dir() / "backdrop.png").string(),
                               test::Checker(320, 240, 40, test::Rgba{34, 46, 40, 255},
                                             test::Rgba{46, 60, 52, 255})));
    SetFixedLocalTime(10, 8, 0);  // the clock shows the same time in every run
  }
  void TearDown() override {
    SetLocalTimeSource(nullptr);
    test::SceneGlTest::TearDown();
  }
  test::Image Render(const std::vector<uint8_t>& bytes, double time) {
    return RenderSceneBytes(bytes, {.time = time, .picturePosition = 0});
  }
};

TEST_F(MeshesGl, MeshesSceneAtOneAndThreeSeconds) {
  const std::vector<uint8_t> bytes = scenebuild::BuildMeshesScene(Dir() / "backdrop.png");
  const test::Image plain = Render(
      scenebuild::WriteScene(scenebuild::Form::kCurrent,
                             [&](VQ_SlideShow_Light& show) {
                               scenebuild::AddPictureSlide(show, u"Meshes", Dir() / "backdrop.png")
                                   ->mode = 1;
                             }),
      1.0);
  const test::Image first = Render(bytes, 1.0);
  const test::Image later = Render(bytes, 3.0);
  EXPECT_GT(test::Compare(first, plain).maxDiff, 100);  // orange wings over the dark backdrop
  EXPECT_GT(test::Compare(first, later).maxDiff, 100);  // they flew on
  EXPECT_EQ(test::CheckGolden(first, "meshes/meshes_1s.png", 8, 0.5), "");
  EXPECT_EQ(test::CheckGolden(later, "meshes/meshes_3s.png", 8, 0.5), "");
}

}  // namespace
