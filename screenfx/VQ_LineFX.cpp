// Perspective and stretch (see VQ_LineFX.h).
#include "screenfx/VQ_LineFX.h"

#include <algorithm>
#include <cmath>

#include "gfx/effect/Effect.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

void ReadScaled(VQ_Archive& ar, UINTSclaleTo<float>& param) {
  uint32_t u = 0;
  ar->Read(u);
  param.SetValue(u);
}

}  // namespace

// ---- perspective ----

VQ_PerspectiveFX::VQ_PerspectiveFX() {
  forward.SetScale(0.002f, 0.0f);
  backward.SetScale(0.002f, 0.0f);
  depth.SetScale(10.0f, 0.0f);
  speed.SetScale(0.02f, 0.0f);
}

void VQ_PerspectiveFX::Load(const VQ_Texture& maskSlot) {
  VQ_LineBased::Load(maskSlot);
  UpdatePerspectiveLines();
  grid.SetGrid(2, 2);
  UpdateGrid();
}

void VQ_PerspectiveFX::UpdatePerspectiveLines() {
  float w = 0, h = 0;
  EffectSceneSize(w, h);
  const base::Vec3 c = centre.value;
  const base::Vec4 n = lineDirection.normal;
  const float p0x = c.x / w, p0y = c.y / h;
  const float p2x = (c.x + n.x) / w, p2y = (c.y - n.y) / h;
  lt[0] = p0y - p2y;
  lt[1] = p2x - p0x;
  lt[2] = p2y * p0x - p2x * p0y;
  const float length = std::sqrt(ln[0] * ln[0] + ln[1] * ln[1]);
  if (length > 0.0f)
    for (float& v : lt) v /= length;
}

void VQ_PerspectiveFX::Amplitudes(float& amplitude, float& pAmplitude) const {
  float a = forward.result, b = backward.result, d = 0;
  const int m = perspectiveMode.value;
  if (m >= 2) {
    d = Waveform(m);
  } else if (m == 0) {
    b = 0;
    d = 1;
  } else {
    a = 0;
    d = -1;
  }
  const float largest = std::max(a, b);
  if (largest > 0) {
    a /= largest;
    b /= largest;
  }
  const float phi = FadeValue(*this) * ((a + b) * 0.5f * d + (a - b) * 0.5f);
  amplitude = (std::fabs(std::cos(phi)) - 1.0f) * largest;
  pAmplitude = std::sin(phi) * depth.result * largest * 10.0f;
}

void VQ_PerspectiveFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindLine(light);
  float amplitude = 0, pAmplitude = 0;
  Amplitudes(amplitude, pAmplitude);
  effect->SetFloat("amplitude", amplitude);
  effect->SetFloat("p_amplitude", pAmplitude);
  DrawByMode(light);
}

bool VQ_PerspectiveFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_PerspectiveFX", kVersion);
  ar->Write(forward.value);
  ar->Write(depth.value);
  ar->Write(static_cast<int32_t>(perspectiveMode.value));
  ar->Write(backward.value);
  return WriteLineBased(ar, *this);
}

bool VQ_PerspectiveFX::Read(VQ_Archive& ar, int32_t version) {
  ReadScaled(ar, forward);
  ReadScaled(ar, depth);
  int32_t i = 0;
  ar->Read(i);
  if (version >= 2) {
    perspectiveMode.value = i;
  } else {
    // The old kind: both amplitudes P on a sine, then kind 0 keeps only P and kind 1 only Q.
    backward.SetValue(forward.value);
    perspectiveMode.Assign(3);
    if (i == 0) backward.SetValue(0u);
    if (i == 1) forward.SetValue(0u);
  }
  if (version >= 3) ReadScaled(ar, backward);
  return ReadLineRecord(ar);
}

// ---- stretch ----

VQ_StretchFX::VQ_StretchFX() {
  amplitudeA.SetScale(0.01f, 0.0f);
  amplitudeB.SetScale(0.01f, 0.0f);
  speed.SetScale(0.05f, 0.0f);
}

void VQ_StretchFX::Load(const VQ_Texture& maskSlot) {
  VQ_LineBased::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
}

void VQ_StretchFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const float a = amplitudeA.result, b = amplitudeB.result;
  strength = MixAmplitudes(*this, stretchMode.value, a, b, -b, a) * FadeValue(*this);
}

void VQ_StretchFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindLine(light);
  effect->SetFloat("amplitude", strength);
  DrawByMode(light);
}

bool VQ_StretchFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StretchFX", 1);
  ar->Write(static_cast<int32_t>(stretchMode.value));
  ar->Write(amplitudeA.value);
  ar->Write(amplitudeB.value);
  return WriteLineBased(ar, *this);
}

bool VQ_StretchFX::Read(VQ_Archive& ar, int32_t) {
  int32_t i = 0;
  ar->Read(i);
  stretchMode.value = i;
  ReadScaled(ar, amplitudeA);
  ReadScaled(ar, amplitudeB);
  return ReadLineRecord(ar);
}
