// Golden renders of the particle trees on the headless GL device, written by the scene builder
// and drawn by the headless renderer's own path (load with the random stream at 1, prepare,
// fixed steps to the time, one frame) at 64 x 48: a leaf over each emitter kind, the swarm,
// trails and a trace geometry, balloons, glow modes 1 and 2, and the preset, which draws as a
// root with the same tree does.
//
// Tolerances: llvmpipe filters the same way on every run; the margins (max 8, mean 0.5) only
// absorb rounding differences between Mesa versions. Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/particles/tree_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "particles/ParticleClasses.h"
#include "particles/tree/ZQK_PSTree_Root.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/SceneBuilder.h"
#include "tools/scenebuild/TreeScene.h"

namespace {

const std::filesystem::path kSource(GLIMVANE_SOURCE_DIR);
const std::filesystem::path kPicture = kSource / "resources/library/pictures/backdrop5.png";
constexpr base::Vec3 kCentre{128, 128, 0};

class TreeGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 64;
    height_ = 48;
    test::SceneGlTest::SetUp();
    RegisterParticleClasses();
  }
  // A picture slide with the object `make` builds, drawn at `time`.
  test::Image Render(const char* name, const std::function<VQ_ABObj_Constructor*()>& make,
                     double time = 2.0) {
    const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
      scenebuild::AddObject(*slide, make());
    });
    return RenderSceneFile(WriteFile(std::string(name) + ".zeq", bytes),
                           {.time = time, .picturePosition = 0});
  }
};

TEST_F(TreeGolden, LeafOverEachEmitterKind) {
  const auto image = Render("emitters", [] { return scenebuild::EmitterTree(kCentre); });
  EXPECT_EQ(test::CheckGolden(image, "particles/tree_emitters.png", 8, 0.5), "");
}

TEST_F(TreeGolden, Swarm) {
  const auto image = Render("swarm", [] { return scenebuild::SwarmTree(kCentre); });
  EXPECT_EQ(test::CheckGolden(image, "particles/tree_swarm.png", 8, 0.5), "");
}

TEST_F(TreeGolden, TrailsAndTraceGeometry) {
  const auto image = Render("trace", [] { return scenebuild::TraceTree(kCentre); });
  EXPECT_EQ(test::CheckGolden(image, "particles/tree_trace.png", 8, 0.5), "");
}

TEST_F(TreeGolden, Balloons) {
  const auto image = Render("balloons", [] { return scenebuild::BalloonTree(kCentre); }, 4.0);
  EXPECT_EQ(test::CheckGolden(image, "particles/tree_balloons.png", 8, 0.5), "");
}

TEST_F(TreeGolden, GlowNormalAndScreen) {
  const auto image = Render("glow", [] { return scenebuild::GlowTree(kCentre); });
  EXPECT_EQ(test::CheckGolden(image, "particles/tree_glow.png", 8, 0.5), "");
}

TEST_F(TreeGolden, PresetDrawsLikeItsRoot) {
  const auto root = Render("root", [] { return scenebuild::FountainTree(kCentre); });
  const auto preset = Render("preset", [] { return scenebuild::FountainPreset(kCentre); });
  EXPECT_EQ(root.rgba, preset.rgba);
  EXPECT_EQ(test::CheckGolden(preset, "particles/tree_preset.png", 8, 0.5), "");
}

}  // namespace
