// Water (see VQ_WaterFX.h).
#include "screenfx/VQ_WaterFX.h"

#include <algorithm>
#include <cmath>

#include "base/Math.h"
#include "gfx/effect/Effect.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_WavesFX.h"

namespace {

void DirectionChanged(VQ_WaterFX* water) { water->UpdateDirection(); }

}  // namespace

VQ_WaterFX::VQ_WaterFX() : color(0x00FFFFFFu), bumpImage(kBumpPictureId, kLibraryFileName) {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50u);
  scale.SetValue(30u);
  profile.SetScale(0.0001f, 0.0f);
  profile.SetValue(20u);
  bumpAmount.SetScale(0.001f, 0.0f);
  bumpAmount.SetValue(20u);
  rippleScale.SetScale(0.00025f, 0.0f);
  rippleScale.SetValue(20u);
  waveLength.SetScale(0.0005f, 0.001f);
  waveLength.SetValue(20u);
  direction.value = 40u;
  shadow.SetScale(0.01f, 0.0f);
  lightHeight.SetScale(0.1f, 0.0f);
  holder_.BindCallback(&DirectionChanged, &direction);
  UpdateDirection();
}

VQ_WaterFX::VQ_WaterFX(const VQ_WaterFX& other)
    : VQ_FX_Constructor(other),
      profile(other.profile),
      bumpAmount(other.bumpAmount),
      rippleScale(other.rippleScale),
      waveLength(other.waveLength),
      direction(other.direction),
      shadow(other.shadow),
      lightHeight(other.lightHeight),
      color(other.color),
      bumpImage(other.bumpImage),
      bumpTexture(other.bumpTexture) {
  std::copy(std::begin(other.bumpTransform), std::end(other.bumpTransform), bumpTransform);
  holder_.BindCallback(&DirectionChanged, &direction);
  UpdateDirection();
}

void VQ_WaterFX::UpdateDirection() {
  const base::Matrix r = base::MatrixRotationZ(
      static_cast<float>(static_cast<double>(direction.value) * M_PI / 180.0));
  directionVector = base::Vec4Transform({1, 0, 0, 0}, r);
}

void VQ_WaterFX::Load(const VQ_Texture& maskSlot) {
  bumpTexture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    const VQ_TextureSet& set = manager->GetTextures(bumpImage);
    if (!set.frames.empty()) {
      const size_t index = std::min(static_cast<size_t>(std::max(set.frameIndex, 0)),
                                    set.frames.size() - 1);
      bumpTexture = set.frames[index];
    }
  }
  VQ_FX_Constructor::Load(maskSlot);
}

void VQ_WaterFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const double angle = std::fmod(EffectTime() * 4.5, 2.0 * M_PI);
  const float b = bumpAmount.result;
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  bumpTransform[0] = b * c;
  bumpTransform[1] = -b * s;
  bumpTransform[2] = b * s;
  bumpTransform[3] = b * c;
}

float VQ_WaterFX::Profile() const {
  const float a = profile.result;
  if (a < 0.0001f) return 0.0001f;
  if (a > 1.5f) return 1.5f;
  if (a >= 0.999f && a <= 1.001f) return 0.999f;
  return a;
}

void VQ_WaterFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  const float x = directionVector.x, y = directionVector.y;
  const float a = Profile(), c = rippleScale.result, d = waveLength.result;
  const float q = 2.0f / a - 1.0f;
  const float d1[2] = {x * (-0.5f / d), y * (-0.5f / d)};
  const float d2[2] = {-0.5f * c * x, -0.5f * c * y};
  const float p1[3] = {a - 1.0f, -1.0f, a - 1.0f};
  const float p2[3] = {1.0f, static_cast<float>((std::sqrt(static_cast<double>(q)) + q) / (q - 1.0f)),
                       1.0f};
  float tint[3];
  ColorFloats(color.value, tint);
  const base::Vec3 half = base::Vec3Normalize({1.0f, 2.0f, lightHeight.result});
  const float vhalf[3] = {half.x, half.y, half.z};
  effect->SetTexture("BumpMap", bumpTexture.Get());
  effect->SetFloatArray("BampTrans", bumpTransform, 4);
  effect->SetFloatArray("P1", p1, 3);
  effect->SetFloatArray("P2", p2, 3);
  effect->SetFloat("Time", WrappedTime(EffectTime() * 2.0));
  effect->SetFloatArray("Direction1", d1, 2);
  effect->SetFloatArray("Direction2", d2, 2);
  effect->SetFloat("Shadows", shadow.result);
  effect->SetFloatArray("Vhalf", vhalf, 3);
  effect->SetFloatArray("Color", tint, 3);
  DrawOnScreenQuad(light);
}

bool VQ_WaterFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_WaterFX", 1);
  ar->Write(profile.value);
  ar->Write(bumpAmount.value);
  ar->Write(rippleScale.value);
  ar->Write(waveLength.value);
  ar->Write(direction.value);
  ar->Write(shadow.value);
  ar->Write(lightHeight.value);
  ar->Write(static_cast<int32_t>(color.value));
  WriteImageLink(ar, bumpImage);
  return WriteFXConstructor(ar, *this);
}

bool VQ_WaterFX::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  int32_t i = 0;
  for (UINTSclaleTo<float>* p : {&profile, &bumpAmount, &rippleScale, &waveLength}) {
    ar->Read(u);
    p->SetValue(u);
  }
  ar->Read(u);
  direction.value = u;
  ar->Read(u);
  shadow.SetValue(u);
  ar->Read(u);
  lightHeight.SetValue(u);
  ar->Read(i);
  color.value = static_cast<COLORREF>(i);
  ReadFileLink(ar, bumpImage);
  return ReadFXRecord(ar);
}
