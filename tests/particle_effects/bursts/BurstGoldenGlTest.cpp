// Golden renders of the bursts scene's objects on the headless GL device: each class alone over
// our backdrop, written by the scene builder and drawn by the headless renderer at 2 s, 256 x
// 256. The classes that only rename their parent draw their parent's picture for the same
// fields (one shared golden each); the whole bursts scene renders too.
//
// Tolerances: llvmpipe filters the same way on every run; the margins (max 8, mean 0.5) only
// absorb rounding differences between Mesa versions. Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/particle_effects/bursts/bursts_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "host/classes/SceneClasses.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/BurstScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

using scenebuild::BurstKind;
using scenebuild::BurstLook;

const std::filesystem::path kSource(GLIMVANE_SOURCE_DIR);
const std::filesystem::path kPicture = kSource / "resources/library/pictures/backdrop5.png";

class BurstGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 256;
    height_ = 256;
    test::SceneGlTest::SetUp();
    RegisterAllSceneClasses();
  }
  test::Image RenderBytes(const std::string& name, const std::vector<uint8_t>& bytes,
                          double time = 2.0) {
    return RenderSceneFile(WriteFile(name + ".zeq", bytes), {.time = time, .picturePosition = 0});
  }
  // One object of `kind` in the middle of the backdrop.
  test::Image Render(BurstKind kind, BurstLook look) {
    const auto bytes =
        scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
          VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
          slide->mode = 1;
          scenebuild::AddObject(*slide, scenebuild::MakeBurstObject(kind, {128, 128, 0}, look));
        });
    return RenderBytes(std::to_string(static_cast<int>(kind)), bytes);
  }
};

TEST_F(BurstGolden, EachClassAlone) {
  const struct {
    BurstKind kind;
    BurstLook look;
    const char* golden;
  } cases[] = {
      {BurstKind::kBurst, BurstLook::kOwn, "bursts/burst.png"},
      {BurstKind::kFountain, BurstLook::kOwn, "bursts/fountain.png"},
      {BurstKind::kWaterJet, BurstLook::kParent, "bursts/fountain.png"},
      {BurstKind::kLightBeams, BurstLook::kParent, "bursts/fountain.png"},
      {BurstKind::kFireStream, BurstLook::kParent, "bursts/fountain.png"},
      {BurstKind::kFire, BurstLook::kOwn, "bursts/fire.png"},
      {BurstKind::kSmoke, BurstLook::kOwn, "bursts/smoke.png"},
      {BurstKind::kWaterJet, BurstLook::kOwn, "bursts/water_jet.png"},
      {BurstKind::kLightBeams, BurstLook::kOwn, "bursts/light_beams.png"},
      {BurstKind::kSplash, BurstLook::kOwn, "bursts/splash.png"},
      {BurstKind::kSpray, BurstLook::kOwn, "bursts/spray.png"},
      {BurstKind::kBokehLights, BurstLook::kParent, "bursts/spray.png"},
      {BurstKind::kSmoke3, BurstLook::kParent, "bursts/spray.png"},
      {BurstKind::kShimmer, BurstLook::kParent, "bursts/spray.png"},
      {BurstKind::kFog, BurstLook::kOwn, "bursts/fog.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.golden) + " of kind " + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(test::CheckGolden(Render(c.kind, c.look), c.golden, 8, 0.5), "");
  }
}

TEST_F(BurstGolden, TheWholeSceneDrawsEveryCell) {
  // A dark 640 x 480 picture: the grid's size (drawn here at 256 x 256).
  test::Image dark;
  dark.width = 640;
  dark.height = 480;
  dark.rgba.assign(640 * 480 * 4, 255);
  for (size_t i = 0; i < dark.rgba.size(); i += 4) dark.rgba[i] = dark.rgba[i + 1] = dark.rgba[i + 2] = 24;
  const auto picture = Dir() / "dark.png";
  ASSERT_TRUE(test::WritePng(picture.string(), dark));
  const test::Image image = RenderBytes("scene", scenebuild::BuildBurstsScene(picture), 3.0);
  EXPECT_EQ(test::CheckGolden(image, "bursts/scene.png", 8, 0.5), "");
}

}  // namespace
