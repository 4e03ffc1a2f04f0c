// Golden renders of the test rig on the headless GL device, written by the scene builder and
// drawn by the headless renderer's own path (load with the random stream at 1, prepare and
// pre-warm, fixed steps to the time, one frame): a 2 x 2 atlas with both flips and spin, the
// additive blend, glow 1 and glow 2 over the slide's picture.
//
// Tolerances: llvmpipe filters the same way on every run; the margins (max 8, mean 0.5) only
// absorb rounding differences between Mesa versions. Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/particles/particles_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "particles/system/ZQK_ParticleAppearance.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/particles/ParticleRig.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

const std::filesystem::path kSource(GLIMVANE_SOURCE_DIR);
const std::filesystem::path kPicture = kSource / "resources/library/pictures/backdrop5.png";
const std::filesystem::path kAtlas = kSource / "tests/particles/fixtures/atlas2x2.png";

class ParticleGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 128;
    height_ = 96;
    test::SceneGlTest::SetUp();
    RegisterParticleRig();
  }
  // A picture slide with one rig: particles born over the middle, rising for 2 s, 16 pixels
  // wide, `look` deciding the rest.
  test::Image Render(const char* name, const std::function<void(ParticleRig&)>& look,
                     double time = 1.5) {
    const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
      auto* rig = new ParticleRig();
      rig->emitter.geometry.area.SetFromSize(160, 100, {128, 150, 0});
      rig->emitter.counter.rate.SetValue(150);  // 30 per second
      rig->velocity = {0, -60, 0};
      scenebuild::UseOurParticleLook(rig->appearance, scenebuild::ParticleShape::kShape1);
      rig->appearance.size.Assign(24);
      look(*rig);
      scenebuild::AddObject(*slide, rig);
    });
    return RenderSceneFile(WriteFile(std::string(name) + ".zeq", bytes),
                           {.time = time, .picturePosition = 0});
  }
};

TEST_F(ParticleGolden, AtlasWithFlipsAndSpin) {
  const test::Image image = Render("atlas", [](ParticleRig& rig) {
    ZQK_ParticleAppearance& a = rig.appearance;
    VQ_NamedFileLinkData data = a.textureLink.value;
    // Embedded by the builder: the scene carries the atlas as the link's frame record (the
    // link names no file that exists where the scene is drawn).
    data.links.assign(1, scenebuild::EmbeddedImageLink(kAtlas));
    data.link = data.links.front().value;
    data.columns = 2;
    data.rows = 2;
    a.textureLink.Assign(data);
    a.flipU.value = 1;
    a.flipV.value = 1;
    a.orientation.value = 2;
    a.spinClock.SetValue(40);  // 2 radians per second
    a.spinDirection.value = 2;
  });
  EXPECT_EQ(test::CheckGolden(image, "particles/atlas_flips_spin.png", 8, 0.5), "");
}

TEST_F(ParticleGolden, BlendSum) {
  const test::Image image = Render("sum", [](ParticleRig& rig) {
    scenebuild::UseOurParticleLook(rig.appearance, scenebuild::ParticleShape::kSphere);
    rig.appearance.blendMode.value = 1;
  });
  EXPECT_EQ(test::CheckGolden(image, "particles/blend_sum.png", 8, 0.5), "");
}

TEST_F(ParticleGolden, GlowNormal) {
  const test::Image image = Render("glow1", [](ParticleRig& rig) {
    rig.appearance.glowMode.value = 1;
    rig.appearance.glowColor.value = 0x0040A0FF;  // orange
  });
  EXPECT_EQ(test::CheckGolden(image, "particles/glow1.png", 8, 0.5), "");
}

TEST_F(ParticleGolden, GlowScreenOverThePicture) {
  const test::Image image = Render("glow2", [](ParticleRig& rig) {
    rig.appearance.glowMode.value = 2;
    rig.appearance.glowBrightness.SetValue(150);
  });
  EXPECT_EQ(test::CheckGolden(image, "particles/glow2.png", 8, 0.5), "");
}

}  // namespace
