// Waves and underwater (see VQ_WavesFX.h).
#include "screenfx/VQ_WavesFX.h"

#include <cmath>

#include "base/Math.h"
#include "gfx/effect/Effect.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

void DirectionChanged(VQ_WavesFX* waves) { waves->UpdateDirection(); }

void ReadAmplitudeAndPeriod(VQ_Archive& ar, UINTSclaleTo<float>& amplitude,
                            UINTSclaleTo<float>& period) {
  uint32_t u = 0;
  ar->Read(u);
  amplitude.SetValue(u);
  ar->Read(u);
  period.SetValue(u);
}

}  // namespace

float WrappedTime(double t) { return static_cast<float>(std::fmod(t, 2.0 * M_PI)); }

// ---- waves ----

VQ_WavesFX::VQ_WavesFX() {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  speed.SetValue(25u);
  timing.flags |= 1;
  amplitude.SetScale(0.00025f, 0.0f);
  amplitude.SetValue(50u);
  period.SetScale(0.0005f, 0.001f);
  period.SetValue(50u);
  BindCallbacks();
  UpdateDirection();
}

VQ_WavesFX::VQ_WavesFX(const VQ_WavesFX& other)
    : VQ_FX_Constructor(other),
      amplitude(other.amplitude),
      period(other.period),
      direction(other.direction),
      waveKind(other.waveKind) {
  BindCallbacks();
  UpdateDirection();
}

void VQ_WavesFX::BindCallbacks() {
  holder_.BindCallback(&DirectionChanged, &direction);
  holder_.BindCallback(&DirectionChanged, &waveKind);
}

void VQ_WavesFX::UpdateDirection() {
  // 360 - direction in signed 32-bit arithmetic, as the stored value is used elsewhere.
  const int32_t degrees = static_cast<int32_t>(360u - direction.value);
  const base::Matrix r = base::MatrixRotationZ(static_cast<float>(
      static_cast<double>(degrees) * M_PI / 180.0));
  directionVector = base::Vec4Transform({1, 0, 0, 0}, r);
  displacement = base::Vec4Transform(waveKind.value != 0 ? base::Vec4{-1, 0, 0, 0}
                                                         : base::Vec4{0, 1, 0, 0},
                                     r);
}

void VQ_WavesFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  const float dir[2] = {-directionVector.x, -directionVector.y};
  effect->SetFloatArray("direction", dir, 2);
  const float n[2] = {displacement.x, displacement.y};
  effect->SetFloatArray("direction_n", n, 2);
  effect->SetFloat("frequency", 1.0f / period.result);
  effect->SetFloat("amplitude", amplitude.result * TimelineValue());
  effect->SetFloat("time", WrappedTime(EffectTime() * 0.08));
  DrawOnScreenQuad(light);
}

bool VQ_WavesFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_WavesFX", 1);
  ar->Write(amplitude.value);
  ar->Write(period.value);
  ar->Write(direction.value);
  ar->Write(static_cast<int32_t>(waveKind.value));
  return WriteFXConstructor(ar, *this);
}

bool VQ_WavesFX::Read(VQ_Archive& ar, int32_t) {
  ReadAmplitudeAndPeriod(ar, amplitude, period);
  uint32_t u = 0;
  int32_t i = 0;
  ar->Read(u);
  direction.value = u;
  ar->Read(i);
  waveKind.value = i;
  ReadFXRecord(ar);
  return true;
}

// ---- underwater ----

VQ_UnderwaterFX::VQ_UnderwaterFX() {
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  speed.SetValue(25u);
  amplitude.SetScale(0.000125f, 0.0f);
  amplitude.SetValue(50u);
  period.SetScale(0.002f, 0.001f);
  period.SetValue(50u);
}

void VQ_UnderwaterFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  const float p = period.result;
  const float frequency[2] = {Aspect(light) / p, 1.0f / p};
  effect->SetFloatArray("frequency", frequency, 2);
  effect->SetFloat("amplitude", amplitude.result);
  effect->SetFloat("time", WrappedTime(EffectTime() * 0.08));
  DrawOnScreenQuad(light);
}

bool VQ_UnderwaterFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_UnderwaterFX", 1);
  ar->Write(amplitude.value);
  ar->Write(period.value);
  return WriteFXConstructor(ar, *this);
}

bool VQ_UnderwaterFX::Read(VQ_Archive& ar, int32_t) {
  ReadAmplitudeAndPeriod(ar, amplitude, period);
  ReadFXRecord(ar);
  return true;
}
