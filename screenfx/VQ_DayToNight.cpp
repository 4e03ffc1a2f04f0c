// Day-to-night and heat distortion (see VQ_DayToNight.h).
#include "screenfx/VQ_DayToNight.h"

#include <cmath>
#include <string>

#include "gfx/effect/Effect.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

// ---- day to night ----

VQ_DayToNight::VQ_DayToNight() { desaturation.SetScale(0.01f, 0.0f); }

void VQ_DayToNight::Load(const VQ_Texture& maskSlot) {
  VQ_FX_Constructor::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
}

void VQ_DayToNight::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  const COLORREF rgb = multiplyColor.value;
  const float mul[4] = {static_cast<float>(rgb & 0xFF) / 255.0f,
                        static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, 1.0f};
  effect->SetFloatArray("mul_color", mul, 4);
  const base::Vec4 c = softLight.color;
  const float soft[4] = {c.x, c.y, c.z, c.w};
  static const std::string kSoftLight = "soft_light_color";  // past the small-string size
  effect->SetFloatArray(kSoftLight, soft, 4);
  const double v = TimelineValue();
  effect->SetFloat("Fade", static_cast<float>(std::sin(v * 1.5707964)));
  effect->SetFloat("Disaturate", desaturation.result);
  DrawByMode(light);
}

bool VQ_DayToNight::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_DayToNight", 1);
  ar->Write(static_cast<int32_t>(multiplyColor.value));
  WriteSmartColorHSB(ar, softLight);
  ar->Write(desaturation.value);
  return WriteFXConstructor(ar, *this);
}

bool VQ_DayToNight::Read(VQ_Archive& ar, int32_t) {
  int32_t i = 0;
  ar->Read(i);
  multiplyColor.value = static_cast<COLORREF>(i);
  ReadSmartColorHSB(ar, softLight);
  uint32_t u = 0;
  ar->Read(u);
  desaturation.SetValue(u);
  return ReadFXRecord(ar);
}

// ---- heat distortion ----

VQ_HeatDistortion::VQ_HeatDistortion() {
  drift.SetScale(0.001f, 0.0f);
  drift.SetValue(1u);
  strength.SetScale(0.002f, 0.0f);
  bumpScale.SetScale(-0.009f, 1.0f);
}

void VQ_HeatDistortion::Load(const VQ_Texture& maskSlot) {
  VQ_FX_Constructor::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
  bumpTexture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    const VQ_ImageFileLink bump(kBumpId, kLibraryFileName);
    bumpTexture = VQ_Texture(manager->GetTextures(bump).CurrentFrame());
  }
}

void VQ_HeatDistortion::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  drift.AdvanceClock(localTime);
}

void VQ_HeatDistortion::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  float w = 0, h = 0;
  LightSize(light, w, h);
  effect->SetFloat("stenght", strength.result * 0.05f);
  // A texture scroll: bound modulo 1 (the bump sampler wraps).
  const float d = static_cast<float>(std::fmod(drift.total, 1.0));
  const float offset[2] = {d, -d};
  effect->SetFloatArray("Offset", offset, 2);
  const float b = bumpScale.result;
  const float scale[2] = {b, b * h / w};
  effect->SetFloatArray("bump_scale", scale, 2);
  effect->SetTexture("Bumpmap", bumpTexture.Get());
  DrawByMode(light);
}

bool VQ_HeatDistortion::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_HeatDistortion", 1);
  ar->Write(drift.value);
  ar->Write(strength.value);
  ar->Write(bumpScale.value);
  return WriteFXConstructor(ar, *this);
}

bool VQ_HeatDistortion::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  ar->Read(u);
  drift.value = u;  // stored: the clone's copy recomputes the factor
  ar->Read(u);
  strength.SetValue(u);
  ar->Read(u);
  bumpScale.SetValue(u);
  return ReadFXRecord(ar);
}
