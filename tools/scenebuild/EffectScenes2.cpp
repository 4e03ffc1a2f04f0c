// Scenes of the second group of shader effects (see EffectScenes2.h).
#include "tools/scenebuild/EffectScenes2.h"

#include <algorithm>
#include <fstream>

#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_DayToNight.h"
#include "screenfx/VQ_FireFX.h"
#include "screenfx/VQ_FlameLight.h"
#include "screenfx/VQ_MoveFX.h"
#include "tools/scenebuild/EffectScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

void PictureSize(const std::filesystem::path& picture, int& width, int& height) {
  width = 2560;
  height = 1600;
  std::ifstream in(picture, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return;
  if (head[0] != 0x89 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return;
  auto be = [&](int at) {
    return static_cast<int>((static_cast<uint32_t>(head[at]) << 24) | (head[at + 1] << 16) |
                            (head[at + 2] << 8) | head[at + 3]);
  };
  if (be(16) > 0 && be(20) > 0) {
    width = be(16);
    height = be(20);
  }
}

VQ_HLSLEffectFile EmbeddedEffect(const std::u16string& name, const std::string& text) {
  VQ_ResourceItem item{zqk_string(name)};
  item.SetBytes(text.data(), text.size());
  const VQ_FileLink3 link(item);
  std::vector<VQ_ResourceItem>& items = CurrentDocResManagerSlot()->GetTables().linkItems[link.value];
  if (items.empty()) items.push_back(item);
  return VQ_HLSLEffectFile(link.value);
}

std::string DayToNightHlsl() {
  return "float4 mul_color; float4 soft_light_color; float Fade; float Disaturate;\n"
         "sampler Background; sampler Mask;\n"
         "float4 ps(float2 uv : TEXCOORD0) : COLOR {\n"
         "  float4 b = tex2D(Background, uv);\n"
         "  float3 c = lerp(b.rgb, dot(b.rgb, float3(0.3, 0.59, 0.11)), Disaturate) * mul_color.rgb;\n"
         "  return float4(lerp(b.rgb, c, Fade), b.a);\n"
         "}\n"
         "technique Main { pass { PixelShader = compile ps_2_0 ps(); } }\n"
         "technique MainFX { pass { PixelShader = compile ps_2_0 ps(); } }\n";
}

std::string HeatDistortionHlsl() {
  return "float stenght; float2 Offset; float2 bump_scale; sampler Bumpmap; sampler Background;\n"
         "float4 ps(float2 uv : TEXCOORD0) : COLOR {\n"
         "  float2 b = tex2D(Bumpmap, uv * bump_scale + Offset).rg * 2 - 1;\n"
         "  return tex2D(Background, uv + b * stenght);\n"
         "}\n"
         "technique Main { pass { PixelShader = compile ps_2_0 ps(); } }\n"
         "technique MainFX { pass { PixelShader = compile ps_2_0 ps(); } }\n";
}

std::string WaterfallHlsl() {
  return "float2 shift; float transluency; float3 base_color; float treshold;\n"
         "sampler Background; sampler NoiseMap;\n"
         "float4 waves(float2 uv : TEXCOORD0) : COLOR {\n"
         "  float4 c = tex2D(Background, uv + shift);\n"
         "  return float4(c.rgb + base_color, transluency);\n"
         "}\n"
         "technique ColorWaves { pass { PixelShader = compile ps_2_0 waves(); } }\n"
         "technique Noise { pass { PixelShader = compile ps_2_0 waves(); } }\n";
}

VQ_SlideContainer* AddFlameSlide(VQ_SlideShow_Light& show, const std::u16string& name,
                                 const std::filesystem::path& picture, VQ_FlameLight** light) {
  VQ_SlideContainer* slide = AddPictureSlide(show, name, picture);
  auto* flame = new VQ_FlameLight();
  flame->imageLink = slide->content->imageLink;
  slide->content = VQ_SafePtr<VQ_2D_Light>(flame);
  if (light != nullptr) *light = flame;
  return slide;
}

std::vector<uint8_t> BuildShaders2Scene(const std::filesystem::path& picture) {
  int width = 0, height = 0;
  PictureSize(picture, width, height);
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    // The flame light: its band and distortion, and a fire object over the upper half.
    VQ_SlideContainer* flames = AddFlameSlide(show, u"Flame", picture);
    auto* fire = new VQ_FireFX();
    fire->tipColor.value = 0x0040E0FFu;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    AddEffect(*flames, fire, w, h / 2.0f, {});
    fire->quad.SetFromSize(w, h / 2.0f, base::Vec3{w / 2.0f, h / 4.0f, 0});

    VQ_SlideContainer* slide = AddPictureSlide(show, u"Effects", picture);
    auto* night = new VQ_DayToNight();
    night->effectLink = EmbeddedEffect(u"daynight.fx", DayToNightHlsl());
    night->mode.value = 1;
    night->multiplyColor.value = 0x00A06040u;
    night->desaturation.SetValue(60u);
    auto* heat = new VQ_HeatDistortion();
    heat->effectLink = EmbeddedEffect(u"heat.fx", HeatDistortionHlsl());
    heat->mode.value = 1;
    heat->strength.SetValue(300u);
    heat->bumpScale.SetValue(50u);
    heat->drift.SetValue(200u);
    auto* still = new VQ_MoveFX();
    still->mode.value = 1;
    still->amplitude.SetValue(200u);
    auto* swing = new VQ_MoveFX();
    swing->mode.value = 1;
    swing->moveMode.value = 3;
    swing->amplitude.SetValue(200u);
    swing->backward.SetValue(200u);
    swing->direction.SetValue(90u);
    auto* fall = new VQ_WaterfallFX();
    fall->effectLink = EmbeddedEffect(u"waterfall.fx", WaterfallHlsl());
    fall->direction.SetValue(270u);  // down the screen
    fall->layerCount.value = 4;
    fall->amplitude.SetValue(25u);
    fall->peak.SetValue(40u);
    fall->noiseAmplitude.SetValue(60u);
    fall->noiseMap = LibraryImageLink(62);
    fall->baseColor.value = 0x00302010u;
    fall->speed.SetValue(25u);
    const std::vector<VQ_FX_Constructor*> effects = {night, heat, still, swing, fall};
    const int n = static_cast<int>(effects.size());
    for (int i = 0; i < n; ++i) {
      // Masks are made at most 640 x 400 (they are read by uv).
      const int mw = std::min(width, 640), mh = std::min(height, 400);
      const auto mask = MaskPicture(mw, mh, [&](int, int y) { return y * n / mh == i; });
      AddEffect(*slide, effects[static_cast<size_t>(i)], w, h, mask);
    }
  });
}

}  // namespace scenebuild
