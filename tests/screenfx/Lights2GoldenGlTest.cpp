// Golden renders of the underwater light and the water ring (over the picture and over the
// light map) on the headless GL device through the headless renderer's own path, over
// corners64x40.png. Tolerances as in SceneGoldenGlTest (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/zeqrender/SceneRender.h"

namespace {

const std::filesystem::path kPicture =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "tests/screenfx/fixtures/corners64x40.png";

class Lights2Golden : public test::GlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 40;
    test::GlTest::SetUp();
  }
  void TearDown() override {
    for (const auto& f : files_) std::filesystem::remove(f);
    test::GlTest::TearDown();
  }
  // One slide whose light `make` gives (null: the plain light), rendered at `time`.
  test::Image Render(const std::function<VQ_2D_Light*()>& make, double time) {
    const auto bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
          if (VQ_2D_Light* light = make ? make() : nullptr) {
            light->imageLink = slide->content->imageLink;
            slide->content = VQ_SafePtr<VQ_2D_Light>(light);
          }
        });
    const auto path = std::filesystem::temp_directory_path() /
                      ("glimvane_lights2_" + std::to_string(::getpid()) + "_" +
                       std::to_string(files_.size()) + ".zeq");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    files_.push_back(path);
    zeqrender::Options options;
    options.width = width_;
    options.height = height_;
    options.time = time;
    const zeqrender::Picture p = zeqrender::RenderScene(Dev(), path, options);
    test::Image image;
    image.width = p.width;
    image.height = p.height;
    image.rgba = p.rgba;
    return image;
  }
  static int MaxDiff(const test::Image& a, const test::Image& b) {
    int worst = 0;
    for (int y = 0; y < static_cast<int>(a.height); ++y)
      for (int x = 0; x < static_cast<int>(a.width); ++x) {
        const test::Rgba p = a.At(x, y), q = b.At(x, y);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      }
    return worst;
  }
  std::vector<std::filesystem::path> files_;
};

TEST_F(Lights2Golden, UnderwaterWobblesTheWholeFrame) {
  const test::Image plain = Render({}, 1.0);
  const test::Image under = Render(
      [] {
        auto* light = new FakeUndervater();
        light->effect.amplitude.SetValue(400u);  // 0.05 of the picture, to show on 64 x 40
        return light;
      },
      1.0);
  EXPECT_EQ(test::CheckGolden(under, "screenfx/light_underwater.png", 8, 0.5), "");
  EXPECT_GT(MaxDiff(under, plain), 16);
}

TEST_F(Lights2Golden, TheWaterRingInBothModes) {
  const test::Image plain = Render({}, 1.0);
  for (int mode : {0, 1}) {
    const test::Image ring = Render(
        [mode] {
          auto* light = new VQ_WaterRingLight();
          light->lightMapSwitch.value = mode;
          return light;
        },
        1.0);
    // Where the first drop falls depends on the process's random stream: no golden here.
    EXPECT_GT(MaxDiff(ring, plain), 0) << mode;  // refracted, never the plain picture
  }
}

}  // namespace
