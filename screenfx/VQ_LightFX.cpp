// Light effects (see VQ_LightFX.h).
#include "screenfx/VQ_LightFX.h"

#include <cmath>

#include "gfx/effect/Effect.h"
#include "scene/util/ValueNoise.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

constexpr const char* kBlendTechniques[] = {"Blend_Normal", "Blend_Screen", "Blend_ColorDodge",
                                            "Linear_Dodge", "Blend_Sum"};

}  // namespace

float LightPulse(double t) {
  // sin(t * 0.2) has the period 10 pi: reduced first, so weeks of effect time pulse as at start.
  const double x = std::fmod(t, 10.0 * M_PI) * 0.2;
  return static_cast<float>((std::sin(x) + 1.0) * 0.5);
}

float LightBlink(double t) { return LightPulse(t) > 0.5f ? 1.0f : 0.0f; }

float LightNoise(double t) {
  return static_cast<float>((PerlinNoise1D(2, t * 10.0, 75.0, 0.5) + 1.0) * 0.5);
}

// ---- light ----

VQ_LightFX::VQ_LightFX() {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  speed.SetValue(40u);
  timing.flags |= 1;
  intensity.SetScale(0.01f, 0.0f);
  intensity.SetValue(40u);
}

void VQ_LightFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  const double t = EffectTime();
  const int kind = flickerKind.value;
  const float f = kind >= 2 ? LightNoise(t) : kind == 1 ? LightBlink(t) : LightPulse(t);
  effect->SetFloat("multiplier", TimelineValue() * intensity.result * f);
  DrawOnScreenQuad(light);
}

bool VQ_LightFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_LightFX", 1);
  ar->Write(intensity.value);
  ar->Write(static_cast<int32_t>(flickerKind.value));
  return WriteFXConstructor(ar, *this);
}

bool VQ_LightFX::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  int32_t i = 0;
  ar->Read(u);
  intensity.SetValue(u);
  ar->Read(i);
  flickerKind.value = i;
  return ReadFXRecord(ar);
}

// ---- light blends ----

VQ_LightFX_II::VQ_LightFX_II() {
  intensity.SetScale(0.01f, 0.0f);
  intensity.SetValue(0u);
}

void VQ_LightFX_II::Load(const VQ_Texture& maskSlot) {
  VQ_FX_Constructor::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
}

bool VQ_LightFX_II::CoversTarget() const {
  return effect && blendMode.value >= 1 && blendMode.value <= 4;
}

float VQ_LightFX_II::Flicker() const {
  const double t = EffectTime();
  switch (flickerKind.value) {
    case 1: return LightPulse(t);
    case 2: return LightBlink(t);
    case 3: return LightNoise(t);
    default: return 1.0f;
  }
}

void VQ_LightFX_II::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  float blend[4];
  ColorFloats(color.value, blend);
  blend[3] = intensity.result * TimelineValue() * Flicker();
  effect->SetFloatArray("BlendColor", blend, 4);
  effect->SetTexture("Mask", maskTexture.Get());
  effect->SetTexture("Background", light.EffectBackground());
  const int b = blendMode.value;
  if (b >= 0 && b <= 4) effect->SetTechnique(kBlendTechniques[b]);
  light.DrawWithEffect(light.GetScreenQuad(), effect.Get());
}

bool VQ_LightFX_II::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_LightFX_II", kVersion);
  ar->Write(intensity.value);
  ar->Write(static_cast<int32_t>(flickerKind.value));
  ar->Write(static_cast<int32_t>(blendMode.value));
  ar->Write(static_cast<int32_t>(color.value));
  return WriteFXConstructor(ar, *this);
}

bool VQ_LightFX_II::Read(VQ_Archive& ar, int32_t version) {
  uint32_t u = 0;
  int32_t i = 0;
  ar->Read(u);
  intensity.SetValue(u);
  ar->Read(i);
  flickerKind.value = i;
  ar->Read(i);
  blendMode.value = i;
  ar->Read(i);
  color.value = static_cast<COLORREF>(i);
  ReadFXRecord(ar);
  if (version < 2) {
    effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
    if (blendMode.value == 3) blendMode.Assign(4);  // the old "sum" is our Blend_Sum
  }
  return true;
}
