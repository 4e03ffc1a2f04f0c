// Golden renders of the fire, day-to-night, heat distortion, move and waterfall effects and of
// the flame light on the headless GL device through the headless renderer's own path (one
// scene per class over corners64x40.png, the mask on the picture's right half; the move in
// modes 0 and 3 at two times, the waterfall at 0 and 0.5 s), shaders2, the scene-supplied
// effects played through our library, and the fire cut by the clip planes of a per-monitor
// pass.
//
// Tolerances as in SceneGoldenGlTest (max 8, mean 0.5). Regenerate with
//   GLIMVANE_UPDATE_GOLDENS=1 build/asan/tests/screenfx/screenfx_gl_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_DayToNight.h"
#include "screenfx/VQ_FireFX.h"
#include "screenfx/VQ_FlameLight.h"
#include "screenfx/VQ_MoveFX.h"
#include "tests/screenfx/EffectRenderTest.h"
#include "tests/support/GlTest.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes2.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace {

using effect_test::kPicture;

class ShaderGolden2 : public effect_test::EffectRenderTest {
 protected:
  test::Image Scene(const std::function<std::vector<VQ_FX_Constructor*>()>& make, double time = 0.5,
                    bool masked = true) {
    return Render(scenebuild::BuildEffectScene(kPicture, 64, 40, make, masked), time);
  }
};

template <class T>
VQ_FX_Constructor* Make(int mode, const std::function<void(T&)>& set = {}) {
  auto* fx = new T();
  fx->mode.value = mode;
  if (set) set(*fx);
  return fx;
}

VQ_FX_Constructor* Move(int moveMode) {
  return Make<VQ_MoveFX>(1, [moveMode](VQ_MoveFX& m) {
    m.moveMode.value = moveMode;
    m.amplitude.SetValue(1000u);  // 0.2 of the picture
    m.backward.SetValue(500u);
    m.direction.SetValue(30u);
  });
}

VQ_FX_Constructor* Waterfall() {
  return Make<VQ_WaterfallFX>(1, [](VQ_WaterfallFX& w) {
    w.effectLink = scenebuild::EmbeddedEffect(u"waterfall.fx", scenebuild::WaterfallHlsl());
    w.direction.SetValue(270u);
    w.layerCount.value = 4;
    w.amplitude.SetValue(250u);  // a whole picture per cycle
    w.noiseAmplitude.SetValue(1000u);  // 0.1 in uv
    w.speed.SetValue(50u);             // one cycle per second
    w.noiseMap = scenebuild::LibraryImageLink(62);
    w.baseColor.value = 0x00402010u;
  });
}

TEST_F(ShaderGolden2, EachClassInsideItsMaskOnly) {
  const test::Image plain = Plain();
  const struct {
    const char* golden;
    double time;
    std::function<std::vector<VQ_FX_Constructor*>()> make;
  } cases[] = {
      {"screenfx/fx_fire.png", 0.5,
       [] { return std::vector<VQ_FX_Constructor*>{Make<VQ_FireFX>(0)}; }},
      {"screenfx/fx_day_to_night.png", 0.5,
       [] {
         return std::vector<VQ_FX_Constructor*>{Make<VQ_DayToNight>(1, [](VQ_DayToNight& d) {
           d.effectLink = scenebuild::EmbeddedEffect(u"daynight.fx", scenebuild::DayToNightHlsl());
           d.multiplyColor.value = 0x00C08060u;
           d.desaturation.SetValue(70u);
           d.softLight.SetHSB(220, 80, 60);
         })};
       }},
      {"screenfx/fx_heat_distortion.png", 0.5,
       [] {
         return std::vector<VQ_FX_Constructor*>{Make<VQ_HeatDistortion>(1, [](VQ_HeatDistortion& h) {
           h.effectLink = scenebuild::EmbeddedEffect(u"heat.fx", scenebuild::HeatDistortionHlsl());
           h.strength.SetValue(2000u);  // 0.2 in uv
           h.bumpScale.SetValue(60u);
         })};
       }},
      {"screenfx/fx_move_0_t0.25.png", 0.25, [] { return std::vector<VQ_FX_Constructor*>{Move(0)}; }},
      {"screenfx/fx_move_0_t0.75.png", 0.75, [] { return std::vector<VQ_FX_Constructor*>{Move(0)}; }},
      {"screenfx/fx_move_3_t0.25.png", 0.25, [] { return std::vector<VQ_FX_Constructor*>{Move(3)}; }},
      {"screenfx/fx_move_3_t0.75.png", 0.75, [] { return std::vector<VQ_FX_Constructor*>{Move(3)}; }},
      {"screenfx/fx_waterfall_t0.png", 0.0, [] { return std::vector<VQ_FX_Constructor*>{Waterfall()}; }},
      {"screenfx/fx_waterfall_t0.5.png", 0.5,
       [] { return std::vector<VQ_FX_Constructor*>{Waterfall()}; }},
  };
  for (const auto& c : cases) {
    const test::Image image = Scene(c.make, c.time);
    EXPECT_EQ(test::CheckGolden(image, c.golden, 8, 0.5), "") << c.golden;
    EXPECT_LE(MaxDiff(image, plain, 0, 30), 2) << c.golden << ": outside the mask";
    EXPECT_GT(MaxDiff(image, plain, 34, 64), 16) << c.golden << ": inside the mask";
  }
  // The move in mode 3 swings: its two times differ, mode 0 holds still.
  EXPECT_GT(MaxDiff(Scene([] { return std::vector<VQ_FX_Constructor*>{Move(3)}; }, 0.25),
                    Scene([] { return std::vector<VQ_FX_Constructor*>{Move(3)}; }, 4.5), 34, 64),
            16);
  // The waterfall's layers repeat every quarter cycle; in between they have moved.
  EXPECT_GT(MaxDiff(Scene([] { return std::vector<VQ_FX_Constructor*>{Waterfall()}; }, 0.0),
                    Scene([] { return std::vector<VQ_FX_Constructor*>{Waterfall()}; }, 0.125), 34, 64),
            4);
  EXPECT_LE(MaxDiff(Scene([] { return std::vector<VQ_FX_Constructor*>{Move(0)}; }, 0.25),
                    Scene([] { return std::vector<VQ_FX_Constructor*>{Move(0)}; }, 0.75), 0, 64),
            2);
}

// A slide on a flame light (band, distortion), with `effects` over it.
std::vector<uint8_t> FlameScene(const std::function<void(VQ_FlameLight&)>& set = {},
                                const std::vector<VQ_FX_Constructor*>& effects = {}) {
  return scenebuild::WriteScene(scenebuild::Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_FlameLight* flame = nullptr;
    VQ_SlideContainer* slide = scenebuild::AddFlameSlide(show, u"Slide 0", kPicture, &flame);
    slide->mode = 1;
    if (set) set(*flame);
    for (VQ_FX_Constructor* fx : effects) scenebuild::AddEffect(*slide, fx, 64, 40, {});
  });
}

TEST_F(ShaderGolden2, TheFlameLightBurnsAlongTheBottom) {
  const test::Image plain = Plain();
  const test::Image flame = Render(FlameScene());
  EXPECT_EQ(test::CheckGolden(flame, "screenfx/flame_light.png", 8, 0.5), "");
  // The band covers the lower 65 %; above it the picture shows (through the haze, when the
  // frame's pass reaches the distortion).
  EXPECT_GT(MaxDiff(flame, plain, 0, 64, 30, 40), 32);
  const test::Image offFire = Render(FlameScene([](VQ_FlameLight& f) {
    f.fireSwitch.value = 0;
    f.distortionSwitch.value = 0;
  }));
  EXPECT_LE(MaxDiff(offFire, plain, 0, 64), 2);
  const test::Image lowered = Render(FlameScene([](VQ_FlameLight& f) { f.fireOffset.value = 100; }));
  EXPECT_GT(MaxDiff(lowered, flame, 0, 64, 14, 34), 16);  // the band moved down
}

// A distortion link holding scene HLSL distorts through our 63, as the library link does.
TEST_F(ShaderGolden2, AFlameWhoseDistortionIsHlslDistortsThroughOurs) {
  // Strength 2 (value 1000): "stenght" 0.1 in uv, so that the haze shows on 64 x 40.
  const test::Image ours = Render(FlameScene([](VQ_FlameLight& f) {
    f.distortion.strength.SetValue(1000u);
  }));
  const test::Image hlsl = Render(FlameScene([](VQ_FlameLight& f) {
    f.distortion.strength.SetValue(1000u);
    f.distortion.effectLink =
        scenebuild::EmbeddedEffect(u"haze.fx", scenebuild::HeatDistortionHlsl());
  }));
  const test::Image still = Render(FlameScene([](VQ_FlameLight& f) { f.distortionSwitch.value = 0; }));
  EXPECT_LE(MaxDiff(hlsl, ours, 0, 64), 2);
  EXPECT_GT(MaxDiff(ours, still, 0, 64), 16);
}

TEST_F(ShaderGolden2, AFireInModeOneKeepsThePictureAroundItsGrid) {
  const test::Image plain = Plain();
  const test::Image image = Scene(
      [] {
        VQ_FX_Constructor* fire = Make<VQ_FireFX>(1);
        return std::vector<VQ_FX_Constructor*>{fire};
      },
      0.5, false);
  // The whole picture is the fire's quad here: compare a fire on the left half only.
  const auto left = scenebuild::WriteScene(scenebuild::Form::kCurrent, [](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = scenebuild::AddPictureSlide(show, u"Slide 0", kPicture);
    slide->mode = 1;
    VQ_FX_Constructor* fire = Make<VQ_FireFX>(1);
    scenebuild::AddEffect(*slide, fire, 64, 40, {});
    fire->quad.SetFromSize(32, 40, base::Vec3{16, 20, 0});
  });
  const test::Image half = Render(left);
  EXPECT_GT(MaxDiff(image, plain, 0, 64, 20, 40), 32);
  EXPECT_GT(MaxDiff(half, plain, 0, 30, 20, 40), 32);
  EXPECT_LE(MaxDiff(half, plain, 34, 64), 2);  // the picture so far around the grid
}

// A per-monitor pass: planes (1, 0, 0, 0) and (-1, 0, 0, clipX) keep 0 <= x <= clipX. The fire
// is cut where the plain picture is.
TEST_F(ShaderGolden2, PerMonitorPlanesCutTheFireAtTheEdge) {
  const float p0[4] = {1, 0, 0, 0}, p1[4] = {-1, 0, 0, 32};
  auto planes = [&] {
    Dev().SetClipPlane(0, p0);
    Dev().SetClipPlane(1, p1);
    Dev().SetRenderState(gfx::RenderState::ClipPlaneEnable, 3);
  };
  planes();
  const test::Image plain = Plain();
  planes();
  const test::Image fire = Scene([] { return std::vector<VQ_FX_Constructor*>{Make<VQ_FireFX>(0)}; },
                                 0.5, false);
  EXPECT_EQ(Dev().RenderStateValue(gfx::RenderState::ClipPlaneEnable), 3u);
  EXPECT_EQ(plain.At(40, 35).r + plain.At(40, 35).g + plain.At(40, 35).b, 0) << "plane not met";
  EXPECT_LE(MaxDiff(fire, plain, 33, 64), 0) << "the fire spilled past clipX";
  EXPECT_GT(MaxDiff(fire, plain, 0, 31, 20, 40), 32) << "no fire inside the monitor";
  Dev().SetRenderState(gfx::RenderState::ClipPlaneEnable, 0);
}

TEST_F(ShaderGolden2, Shaders2) {
  width_ = 160;
  height_ = 100;
  MakeDevice(width_, height_);
  const auto bytes = scenebuild::BuildShaders2Scene(kPicture);
  EXPECT_EQ(test::CheckGolden(Render(bytes, 0.75), "screenfx/shaders2_flame.png", 8, 0.5), "");
  EXPECT_EQ(test::CheckGolden(Render(bytes, 13.0), "screenfx/shaders2_effects.png", 8, 0.5), "");
}

}  // namespace
