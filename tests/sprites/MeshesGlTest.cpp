// The 3D mesh objects on the GL device through the headless renderer's own path (scene written
// by the scene builder, loaded, prepared and drawn by zeqrender): the meshes scene at 1 s and
// 3 s against its goldens.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/sprites/sprites_gl_tests --gtest_filter='MeshesGl.*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/MeshScenes.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

constexpr int kW = 320, kH = 240;

class MeshesGl : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::GlTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane_meshes_gl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // A dark green-grey backdrop with a faint checker, 320 x 240.
    ASSERT_TRUE(test::WritePng((dir_ / "backdrop.png").string(),
                               test::Checker(320, 240, 40, test::Rgba{34, 46, 40, 255},
                                             test::Rgba{46, 60, 52, 255})));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    test::GlTest::TearDown();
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
  static int MaxDiff(const test::Image& a, const test::Image& b) {
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }

  std::filesystem::path dir_;
};

TEST_F(MeshesGl, MeshesSceneAtOneAndThreeSeconds) {
  const std::vector<uint8_t> bytes = scenebuild::BuildMeshesScene(dir_ / "backdrop.png");
  const test::Image plain =
      Render(scenebuild::WriteScene(scenebuild::Form::kCurrent,
                                    [&](VQ_SlideShow_Light& show) {
                                      scenebuild::AddPictureSlide(show, u"Meshes",
                                                                  dir_ / "backdrop.png")
                                          ->mode = 1;
                                    }),
             1.0);
  const test::Image first = Render(bytes, 1.0);
  const test::Image later = Render(bytes, 3.0);
  EXPECT_GT(MaxDiff(first, plain), 100);  // orange wings over the dark backdrop
  EXPECT_GT(MaxDiff(first, later), 100);  // they flew on
  EXPECT_EQ(test::CheckGolden(first, "meshes/meshes_1s.png", 8, 0.5), "");
  EXPECT_EQ(test::CheckGolden(later, "meshes/meshes_3s.png", 8, 0.5), "");
}

}  // namespace
