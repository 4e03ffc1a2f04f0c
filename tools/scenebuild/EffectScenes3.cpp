// Scenes of the third group of shader effects (see EffectScenes3.h).
#include "tools/scenebuild/EffectScenes3.h"

#include <algorithm>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_CentralFX.h"
#include "screenfx/VQ_CloudFX.h"
#include "screenfx/FakeUndervater.h"
#include "screenfx/VQ_DayToNight.h"
#include "screenfx/VQ_FireFX.h"
#include "screenfx/VQ_FlameLight.h"
#include "screenfx/VQ_GlassBallLight.h"
#include "screenfx/VQ_KolvaneFX.h"
#include "screenfx/VQ_LightFX.h"
#include "screenfx/VQ_LineFX.h"
#include "screenfx/VQ_MatrixCodeLight.h"
#include "screenfx/VQ_MoveFX.h"
#include "screenfx/VQ_PatternBrush.h"
#include "screenfx/VQ_WaterFX.h"
#include "screenfx/VQ_WaterRingLight.h"
#include "screenfx/VQ_WavesFX.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/EffectScenes2.h"
#include "tools/scenebuild/LightScenes2.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

std::string SceneEffectHlsl(const std::vector<std::string>& floats) {
  std::string text;
  for (const std::string& name : floats) text += "float4 " + name + ";\n";
  text +=
      "sampler Background; sampler Mask;\n"
      "float4 ps(float2 uv : TEXCOORD0) : COLOR {\n"
      "  float4 b = tex2D(Background, uv);\n"
      "  return float4(b.rgb, tex2D(Mask, uv).a);\n"
      "}\n"
      "technique Main { pass { PixelShader = compile ps_2_0 ps(); } }\n"
      "technique MainFX { pass { PixelShader = compile ps_2_0 ps(); } }\n";
  return text;
}

std::vector<VQ_FX_Constructor*> MakeShaders3Effects(int mode, float cx, float cy) {
  const base::Vec3 centre{cx, cy, 0};
  auto* cloud = new VQ_CloudFX();
  cloud->effectLink = EmbeddedEffect(
      u"cloud.fx", SceneEffectHlsl({"Threshold", "Density", "ColorK1", "ColorK2", "Velocity",
                                    "mask_tex_shift", "PX_Transform", "tex_shift"}));
  cloud->cloudImage = LibraryImageLink(8);
  cloud->color1.value = 0x00FFFFFFu;
  cloud->color2.value = 0x00C04020u;
  cloud->threshold.SetValue(50u);  // 2
  cloud->density.SetValue(25u);    // 0.5
  cloud->params.transformScale.SetValue(25u);
  cloud->params.transformHeight.SetValue(2u);
  cloud->direction.SetValue(30u);
  cloud->speed.SetValue(200u);

  auto* expand = new VQ_ExpandFX();
  expand->forward.SetValue(200u);  // 1.0
  expand->centre.value = centre;

  auto* wave = new VQ_RadialWaveFX();
  wave->waveAmplitude.SetValue(800u);  // 0.2
  wave->wavelength.SetValue(500u);     // 0.051
  wave->outward.value = 1;
  wave->centre.value = centre;

  auto* rotation = new VQ_RotationFX();
  rotation->effectLink = EmbeddedEffect(u"rotation.fx", SceneEffectHlsl({"coord_transf", "offset", "mix_color"}));
  rotation->ellipse.SetValue(1500u);
  rotation->axisAngle.value = 30;
  rotation->speed.SetValue(400u);  // 2 rad per second
  rotation->centre.value = centre;

  auto* bend = new VQ_BendFX();
  bend->effectLink = EmbeddedEffect(u"bend.fx", SceneEffectHlsl({"Center", "Angle", "Bend"}));
  bend->amplitudeA.SetValue(500u);  // 1 rad
  bend->bendMode.value = 1;
  bend->bend.SetValue(50u);
  bend->centre.value = centre;

  auto* linear = new VQ_KolvaneLinear();
  linear->effectLink = EmbeddedEffect(u"kolvane_l.fx", SceneEffectHlsl({"Direction", "Shift"}));
  linear->amplitude.SetValue(100u);  // 0.2
  linear->direction.SetValue(90u);

  auto* radial = new VQ_KolvaneRadial();
  radial->effectLink = EmbeddedEffect(u"kolvane_r.fx", SceneEffectHlsl({"Center", "Amplitude", "Shift"}));
  radial->amplitude.SetValue(100u);  // 0.5
  radial->radialMode.value = 1;
  radial->centre.value = centre;

  auto* vortical = new VQ_KolvaneVortical();
  vortical->effectLink = EmbeddedEffect(
      u"kolvane_v.fx", SceneEffectHlsl({"Center", "ElipsDeform", "Amplitude", "Shift"}));
  vortical->amplitude.SetValue(100u);  // 0.5
  vortical->ellipseDeform.SetValue(500u);
  vortical->axisAngle.value = 45;
  vortical->centre.value = centre;

  auto* perspective = new VQ_PerspectiveFX();
  perspective->effectLink = EmbeddedEffect(
      u"perspective.fx", SceneEffectHlsl({"Center", "Ln", "Lt", "t", "n", "amplitude", "p_amplitude"}));
  perspective->forward.SetValue(300u);  // 0.6
  perspective->depth.SetValue(1u);
  perspective->centre.value = centre;

  auto* stretch = new VQ_StretchFX();
  stretch->effectLink = EmbeddedEffect(
      u"stretch.fx", SceneEffectHlsl({"Center", "Ln", "Lt", "t", "n", "amplitude"}));
  stretch->stretchMode.value = 1;
  stretch->amplitudeA.SetValue(50u);  // 0.5
  stretch->centre.value = centre;

  std::vector<VQ_FX_Constructor*> all = {cloud, expand, wave, rotation, bend,
                                         linear, radial, vortical, perspective, stretch};
  for (VQ_FX_Constructor* fx : all) fx->mode.value = mode;
  return all;
}

std::vector<uint8_t> BuildShaders3Scene(const std::filesystem::path& picture) {
  int width = 0, height = 0;
  PictureSize(picture, width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    // Masks are made at most 640 x 400 (they are read by uv).
    const int mw = std::min(width, 640), mh = std::min(height, 400);
    auto stripes = [&](VQ_SlideContainer& slide, const std::vector<VQ_FX_Constructor*>& effects) {
      const int n = static_cast<int>(effects.size());
      for (int i = 0; i < n; ++i) {
        const auto mask =
            MaskPicture(mw, mh, [&](int x, int y) { return x >= mw / 2 && y * n / mh == i; });
        AddEffect(slide, effects[static_cast<size_t>(i)], w, h, mask);
      }
    };
    VQ_SlideContainer* all = AddPictureSlide(show, u"Every class", picture);
    stripes(*all, MakeShaders3Effects(1, w * 0.75f, h * 0.5f));

    VQ_SlideContainer* modes = AddPictureSlide(show, u"Modes 0 and 2", picture);
    std::vector<VQ_FX_Constructor*> chosen;
    for (int mode : {0, 2}) {
      std::vector<VQ_FX_Constructor*> made = MakeShaders3Effects(mode, w * 0.75f, h * 0.5f);
      for (size_t i = 0; i < made.size(); ++i) {
        if (i == 0 || i == 2 || i == 7 || i == 8)
          chosen.push_back(made[i]);
        else
          delete made[i];
      }
    }
    stripes(*modes, chosen);
  });
}

namespace {

// Appends a slide on a `Light` layer showing `picture` (embedded).
template <class Light>
VQ_SlideContainer* AddLightSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                                 const std::filesystem::path& picture) {
  VQ_SlideContainer* slide = AddPictureSlide(show, name, picture);
  auto* light = new Light();
  light->imageLink = slide->content->imageLink;
  slide->content = VQ_SafePtr<VQ_2D_Light>(light);
  return slide;
}

// The twelve classes of the first two groups, each set to show.
std::vector<VQ_FX_Constructor*> EarlierEffects() {
  auto* pattern = new VQ_PatternBrush();
  SetPattern(*pattern, CheckPicture(32, 32, 8, 0xC0FFD040u, 0x00000000u));
  auto* patternC = new VQ_PatternBrushC();
  SetPattern(*patternC, CheckPicture(32, 32, 4, 0xC040D0FFu, 0x00000000u));
  auto* copy = new VQ_BackgroundCopy();
  copy->area.extra1.value = 96;
  auto* light2 = new VQ_LightFX_II();
  light2->effectLink = VQ_HLSLEffectFile(VQ_LightFX_II::kEffectId, kLibraryFileName);
  light2->blendMode.value = 1;
  light2->intensity.SetValue(80u);
  light2->color.value = 0x0040A0FFu;
  auto* night = new VQ_DayToNight();
  night->effectLink = EmbeddedEffect(u"daynight.fx", DayToNightHlsl());
  night->multiplyColor.value = 0x00A06040u;
  auto* heat = new VQ_HeatDistortion();
  heat->effectLink = EmbeddedEffect(u"heat.fx", HeatDistortionHlsl());
  heat->strength.SetValue(300u);
  auto* move = new VQ_MoveFX();
  move->amplitude.SetValue(200u);
  auto* fall = new VQ_WaterfallFX();
  fall->effectLink = EmbeddedEffect(u"waterfall.fx", WaterfallHlsl());
  fall->direction.SetValue(270u);
  fall->layerCount.value = 4;
  fall->amplitude.SetValue(25u);
  fall->peak.SetValue(40u);
  auto* waves = new VQ_WavesFX();
  waves->amplitude.SetValue(400u);  // 0.1 of the picture, to show on small renders
  auto* light = new VQ_LightFX();
  light->intensity.SetValue(200u);
  return {pattern, patternC, copy,  waves, new VQ_WaterFX(), light,
          light2,  new VQ_FireFX(), night, heat, move, fall};
}

}  // namespace

std::vector<uint8_t> BuildScreenfxScene(const std::filesystem::path& picture) {
  int width = 0, height = 0;
  PictureSize(picture, width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    std::vector<VQ_SlideContainer*> slides = {
        AddPictureSlide(show, u"Plain light", picture),
        AddLightSlide<VQ_FlameLight>(show, u"Flame light", picture),
        AddLightSlide<VQ_GlassBallLight>(show, u"Glass ball", picture),
        AddLightSlide<VQ_MatrixCodeLight>(show, u"Matrix code", picture),
        AddLightSlide<FakeUndervater>(show, u"Underwater", picture),
        AddPictureSlide(show, u"Lake", picture),
        AddLightSlide<VQ_WaterRingLight>(show, u"Water ring", picture)};
    MakeLake(*slides[5], LakeNormalMap(64));
    // The ring over the light map: its water shows the picture and the slide's objects.
    static_cast<VQ_WaterRingLight*>(slides[6]->content.Get())->lightMapSwitch.value = 1;
    std::vector<VQ_FX_Constructor*> effects = EarlierEffects();
    const std::vector<VQ_FX_Constructor*> mine = MakeShaders3Effects(1, w * 0.75f, h * 0.5f);
    effects.insert(effects.end(), mine.begin(), mine.end());
    // Spread over the slides in modes 0, 1 and 2, each slide's objects in stripes of the
    // picture's right half; masks are read by uv, 32 x 32 is enough.
    const size_t n = slides.size();
    std::vector<std::vector<VQ_FX_Constructor*>> bySlide(n);
    for (size_t i = 0; i < effects.size(); ++i) {
      effects[i]->mode.value = static_cast<int>(i % 3);
      bySlide[i % n].push_back(effects[i]);
    }
    for (size_t s = 0; s < n; ++s) {
      const int count = static_cast<int>(bySlide[s].size());
      for (int i = 0; i < count; ++i) {
        const auto mask =
            MaskPicture(32, 32, [&](int x, int y) { return x >= 16 && y * count / 32 == i; });
        AddEffect(*slides[s], bySlide[s][static_cast<size_t>(i)], w, h, mask);
      }
    }
  });
}

}  // namespace scenebuild
