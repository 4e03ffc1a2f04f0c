// The plant and the static animation on the GL device through the headless renderer's path
// (scene written by the scene builder, drawn by zeqrender) with our library's effects and
// pictures: at blend mode 1 the checker stays as it is outside the picture (they never take the
// light map), the picture is drawn inside, and goldens pin how they look. The generators scene
// loads and draws.
//
// Regenerate the goldens with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/generators/generators_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "generators/VQ_Plant.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

constexpr int kW = 64, kH = 48;

class GeneratorsIIGl : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = kW;
    height_ = kH;
    test::GlTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane_generators2_gl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    test::Image checker;
    checker.width = kW;
    checker.height = kH;
    checker.rgba.resize(kW * kH * 4);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x)
        checker.Set(x, y, ((x / 8 + y / 8) % 2) != 0 ? test::Rgba{200, 200, 200, 255}
                                                     : test::Rgba{40, 60, 90, 255});
    ASSERT_TRUE(test::WritePng((dir_ / "checker.png").string(), checker));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    test::GlTest::TearDown();
  }
  test::Image RenderBytes(const std::vector<uint8_t>& bytes, double time,
                          int width = kW, int height = kH) {
    const auto scene = dir_ / "scene.zeq";
    std::ofstream(scene, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    zeqrender::Options options;
    options.width = width;
    options.height = height;
    options.time = time;
    options.picturePosition = 0;
    const zeqrender::Picture p = zeqrender::RenderScene(Dev(), scene, options);
    test::Image image;
    image.width = p.width;
    image.height = p.height;
    image.rgba = p.rgba;
    return image;
  }
  // The checker, with the object `make` gives (none when it is empty).
  test::Image Render(const std::function<VQ_ABObj_Constructor*()>& make, double time = 0.5) {
    return RenderBytes(
        scenebuild::WriteScene(scenebuild::Form::kCurrent,
                               [&](VQ_SlideShow_Light& show) {
                                 VQ_SlideContainer* slide = scenebuild::AddPictureSlide(
                                     show, u"Slide 0", dir_ / "checker.png");
                                 slide->mode = 1;
                                 if (make) scenebuild::AddObject(*slide, make());
                               }),
        time);
  }
  // The picture's rectangle: 24 x 36 about the centre, with a pixel of margin.
  static bool InPicture(uint32_t x, uint32_t y) { return x >= 19 && x < 45 && y >= 5 && y < 43; }
  static int MaxDiff(const test::Image& a, const test::Image& b, bool inside) {
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        if (InPicture(x, y) != inside) continue;
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
  template <class T>
  static T* Picture(int picture, int pack) {
    auto* g = new T();
    g->rectangle.SetFromSize(24, 36, {32, 24, 0});
    g->centre.value = {32, 24, 0};
    g->images.push_back(scenebuild::LibraryImageLink(picture));
    g->resourceImages = pack;
    g->blendMode.value = 1;
    return g;
  }

  std::filesystem::path dir_;
};

TEST_F(GeneratorsIIGl, PlantAndStaticAnimationKeepTheCheckerAroundThemAtBlendOne) {
  const test::Image plain = Render(nullptr);
  const test::Image plant = Render([] {
    auto* g = Picture<VQ_Plant>(4102, 0);
    g->frequency.SetValue(20, nullptr);
    g->bendMagnitude.SetValue(50, nullptr);
    g->swayClock.SetValue(100, nullptr);
    return g;
  });
  EXPECT_LE(MaxDiff(plant, plain, false), 1);
  EXPECT_GT(MaxDiff(plant, plain, true), 40);
  EXPECT_EQ(test::CheckGolden(plant, "generators/plant.png", 8, 0.5), "");

  const auto flapping = [] {
    auto* g = Picture<VQ_StaticAnimation>(4103, 1);
    g->frameClock.SetValue(100, nullptr);  // the pack's own pace, 0.1 s a frame
    return g;
  };
  const test::Image flap = Render(flapping, 0.05);
  EXPECT_LE(MaxDiff(flap, plain, false), 1);
  EXPECT_GT(MaxDiff(flap, plain, true), 40);
  EXPECT_EQ(test::CheckGolden(flap, "generators/static_animation.png", 8, 0.5), "");
  // A frame later the wings are wide.
  const test::Image later = Render(flapping, 0.15);
  EXPECT_GT(MaxDiff(later, flap, true), 40);
}

TEST_F(GeneratorsIIGl, GeneratorsSceneDraws) {
  test::Image big;
  big.width = 640;
  big.height = 480;
  big.rgba.assign(640 * 480 * 4, 255);
  for (size_t i = 0; i < big.rgba.size(); i += 4) big.rgba[i] = 30;
  ASSERT_TRUE(test::WritePng((dir_ / "big.png").string(), big));
  const test::Image image = RenderBytes(scenebuild::BuildGeneratorsScene(dir_ / "big.png"), 0.5);
  ASSERT_EQ(image.width, static_cast<uint32_t>(kW));
  // The plant's and the flapping shape's cells (the third row; a tenth of the picture's size
  // here) are no longer the plain picture.
  for (const uint32_t cx : {8u, 24u}) {
    int changed = 0;
    for (uint32_t y = 26; y < 35; ++y)
      for (uint32_t x = cx - 3; x < cx + 3; ++x)
        changed += std::abs(image.At(x, y).g - image.At(63, 47).g) > 10;
    EXPECT_GT(changed, 2) << cx;
  }
}

}  // namespace
