// Golden renders of the fields scene's objects on the headless GL device, one object alone over
// our backdrop picture each, written by the scene builder and drawn by the headless renderer's
// own path (load with the random stream at 1, prepare and pre-warm, fixed steps to the time, one
// frame); and fireflies whose trail glows into the light map, whose quads' transparent corners
// must keep the picture.
//
// Tolerances: llvmpipe filters the same way on every run; the margins (max 8, mean 0.5) only
// absorb rounding differences between Mesa versions. Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/particle_effects/particle_effects_gl_tests
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "particle_effects/ZQK_FieldPtclSys.h"
#include "particle_effects/ZQK_Firefly.h"
#include "particle_effects/ZQK_ParticlePath.h"
#include "particle_effects/ZQK_ParticleTrace.h"
#include "particles/system/ZQK_ThroughSpaceCtrl.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tests/support/SceneGlTest.h"
#include "tools/scenebuild/FieldScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

class FieldsGolden : public test::SceneGlTest {
 protected:
  void SetUp() override {
    width_ = 128;
    height_ = 128;
    test::SceneGlTest::SetUp();
  }
  // The backdrop slide with the object `make` gives (none for null), drawn at `time`.
  test::Image Render(const char* name, const std::function<VQ_ABObj_Constructor*()>& make,
                     double time = 2.0) {
    const auto bytes = scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
      VQ_SlideContainer* slide =
          scenebuild::AddPictureSlide(show, u"Slide 0", scenebuild::BackdropPicture());
      if (make) scenebuild::AddObject(*slide, make());
    });
    return RenderSceneFile(WriteFile(std::string(name) + ".zeq", bytes),
                           {.time = time, .picturePosition = 0});
  }
};

TEST_F(FieldsGolden, EachObjectAlone) {
  const struct {
    const char* name;
    std::function<VQ_ABObj_Constructor*()> make;
    double time;
  } cases[] = {
      {"grid_field", [] { return scenebuild::MakeGridField(); }, 2.0},
      {"waving_path", [] { return scenebuild::MakeWavingPath(); }, 2.0},
      // The trace's random timeline is on from its first second; 6 s into the slide it has run.
      {"trace", [] { return scenebuild::MakeTrace(); }, 6.0},
      {"wanderers", [] { return scenebuild::MakeWanderers(); }, 2.0},
      {"fireflies", [] { return scenebuild::MakeFireflies(1); }, 2.0},
      {"through_space", [] { return scenebuild::MakeThroughSpace(); }, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::Image image = Render(c.name, c.make, c.time);
    EXPECT_EQ(test::CheckGolden(image, std::string("particle_effects/") + c.name + ".png", 8, 0.5),
              "");
  }
}

TEST_F(FieldsGolden, GlowingTrailKeepsThePictureAtTheQuadCorners) {
  // One firefly that stays put in the middle, its trail glowing into the light map.
  const auto one = [] {
    ZQK_Firefly* f = scenebuild::MakeFireflies(2);
    f->count.value = 1;
    f->travelScale.SetValue(0);
    f->area.area.SetFromSize(2, 2, {128, 128, 0});
    f->appearance.size.Assign(40);
    f->trail.lifetime.SetValue(0);  // no trail: the firefly's own quad alone
    f->appearance.glowMode.value = 2;
    return f;
  };
  const test::Image background = Render("background", nullptr);
  const test::Image image = Render("glow2", one);
  EXPECT_EQ(test::CheckGolden(image, "particle_effects/fireflies_glow2.png", 8, 0.5), "");
  // The quad spans about 40 x 40 picture pixels (20 x 20 here) around the middle; its corners
  // are transparent in the shape and must show the picture, not a square over it.
  ASSERT_EQ(image.width, background.width);
  for (const auto& [x, y] : {std::pair{55, 55}, std::pair{72, 55}, std::pair{55, 72}, std::pair{72, 72}}) {
    const size_t i = (static_cast<size_t>(y) * image.width + x) * 4;
    for (int c = 0; c < 3; ++c)
      EXPECT_GE(image.rgba[i + c] + 8, background.rgba[i + c]) << x << "," << y << " channel " << c;
  }
}

}  // namespace
