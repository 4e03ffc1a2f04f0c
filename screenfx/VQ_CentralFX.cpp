// Expand, radial wave, rotation and bend (see VQ_CentralFX.h).
#include "screenfx/VQ_CentralFX.h"

#include <cmath>

#include "gfx/effect/Effect.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

constexpr double kAngleWrap = 2.0 * M_PI * 1024.0;

uint32_t ReadU32(VQ_Archive& ar) {
  uint32_t u = 0;
  ar->Read(u);
  return u;
}

int32_t ReadI32(VQ_Archive& ar) {
  int32_t i = 0;
  ar->Read(i);
  return i;
}

// The centre in the render context's texture coordinates.
void CentreUv(const VQ_CentralBased& object, float out[2]) {
  float w = 0, h = 0;
  EffectSceneSize(w, h);
  out[0] = object.centre.value.x / w;
  out[1] = object.centre.value.y / h;
}

float Radians(unsigned int degrees) {
  return static_cast<float>(degrees) * 3.1415927f / 180.0f;
}

}  // namespace

void LoadOnGrid(VQ_CentralBased& object, const VQ_Texture& maskSlot) {
  object.VQ_CentralBased::Load(maskSlot);
  object.grid.SetGrid(2, 2);
  object.UpdateGrid();
}

float WrapSigned(double x, double period) { return static_cast<float>(std::fmod(x, period)); }

void SceneFrameSize(float& width, float& height) {
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  width = static_cast<float>(frame.width);
  height = static_cast<float>(frame.height);
  if (!(width > 0.0f) || !(height > 0.0f)) {
    width = 800.0f;
    height = 600.0f;
  }
}

// ---- expand ----

VQ_ExpandFX::VQ_ExpandFX() {
  forward.SetScale(0.005f, 0.0f);
  forward.SetValue(50u);
  backward.SetScale(0.005f, 0.0f);
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50u);
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  timing.flags |= 1;
}

void VQ_ExpandFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const float a = forward.result, b = backward.result;
  strength = MixAmplitudes(*this, expandMode.value, a, b, a, -b) * FadeValue(*this);
}

void VQ_ExpandFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  float center[2];
  CentreUv(*this, center);
  effect->SetFloatArray("Center", center, 2);
  const float amplitude[2] = {strength > 0 ? strength : 0.0f,
                              strength > 0 ? 0.0f : std::fabs(strength)};
  effect->SetFloatArray("amplitude", amplitude, 2);
  DrawOnScreenQuad(light);
}

bool VQ_ExpandFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_ExpandFX", kVersion);
  ar->Write(forward.value);
  ar->Write(backward.value);
  ar->Write(static_cast<int32_t>(expandMode.value));
  return WriteCentralBased(ar, *this);
}

bool VQ_ExpandFX::Read(VQ_Archive& ar, int32_t version) {
  forward.SetValue(ReadU32(ar));
  backward.SetValue(ReadU32(ar));
  expandMode.value = ReadI32(ar);
  if (version < 2)
    expandMode.Assign(static_cast<int>(static_cast<uint32_t>(expandMode.value) + 2u));
  return ReadCentralRecord(ar);
}

// ---- radial wave ----

VQ_RadialWaveFX::VQ_RadialWaveFX() {
  waveAmplitude.SetScale(0.00025f, 0.0f);
  waveAmplitude.SetValue(50u);
  wavelength.SetScale(0.0001f, 0.001f);
  wavelength.SetValue(50u);
  ringAspect.SetScale(1.0f, 25.0f);
  ringAspect.SetValue(50u);
  speed.SetValue(50u);
  effectLink = VQ_HLSLEffectFile(kEffectId, kLibraryFileName);
  timing.flags |= 1;
}

void VQ_RadialWaveFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  float w = 0, h = 0;
  LightSize(light, w, h);
  // The wavelength and the ring aspect have offsets 0.001 and 25: both stay above 0.
  const float factor[2] = {1.0f, h * (75.0f / ringAspect.result) / w};
  effect->SetFloatArray("bg_scale_factor", factor, 2);
  float ws = 0, hs = 0;
  SceneFrameSize(ws, hs);
  const float center[2] = {centre.value.x / ws, centre.value.y / hs};
  effect->SetFloatArray("center", center, 2);
  effect->SetFloat("frequency", 1.0f / wavelength.result);
  effect->SetFloat("amplitude", waveAmplitude.result * FadeValue(*this));
  const double rate = outward.value != 0 ? 0.08 : -0.08;
  effect->SetFloat("time", WrapSigned(EffectTime() * rate, kAngleWrap));
  DrawOnScreenQuad(light);
}

bool VQ_RadialWaveFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_RadialWaveFX", kVersion);
  ar->Write(waveAmplitude.value);
  ar->Write(wavelength.value);
  ar->Write(ringAspect.value);
  ar->Write(static_cast<int32_t>(outward.value));
  return WriteCentralBased(ar, *this);
}

bool VQ_RadialWaveFX::Read(VQ_Archive& ar, int32_t version) {
  if (version >= 2) {
    waveAmplitude.SetValue(ReadU32(ar));
    wavelength.SetValue(ReadU32(ar));
    ringAspect.SetValue(ReadU32(ar));
    outward.value = ReadI32(ar);
  }
  return ReadCentralRecord(ar);
}

// ---- rotation ----

VQ_RotationFX::VQ_RotationFX() {
  ellipse.SetScale(0.001f, 0.0f);
  speed.SetScale(0.005f, 0.0f);
  timing.flags |= 1;
  timing.timeMode.value = 2;
}

void VQ_RotationFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const double t = EffectTime();
  angle = WrapSigned(reverse.value == 0 ? t : -t, kAngleWrap);
}

void VQ_RotationFX::CoordTransform(float out[4]) const {
  // A ratio of 0 (the default before a read, or stored) would divide by zero: a circle.
  const float k = ellipse.result != 0.0f ? ellipse.result : 1.0f;
  base::Matrix p = base::MatrixRotationZ(angle);
  p.m[0][1] *= k;
  p.m[1][0] /= k;
  const float beta = Radians(axisAngle.value);
  const base::Matrix t = base::MatrixRotationZ(-beta) * p * base::MatrixRotationZ(beta);
  out[0] = t.m[0][0];
  out[1] = t.m[0][1];
  out[2] = t.m[1][0];
  out[3] = t.m[1][1];
}

void VQ_RotationFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  float transform[4];
  CoordTransform(transform);
  effect->SetFloatArray("coord_transf", transform, 4);
  float center[2];
  CentreUv(*this, center);
  const float offset[2] = {-center[0], -center[1]};
  effect->SetFloatArray("offset", offset, 2);
  const float mix[4] = {1, 1, 1, timing.timeMode.value == 1 ? FadeValue(*this) : 1.0f};
  effect->SetFloatArray("mix_color", mix, 4);
  DrawOnScreenQuad(light);
}

bool VQ_RotationFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_RotationFX", 1);
  ar->Write(ellipse.value);
  ar->Write(axisAngle.value);
  ar->Write(static_cast<int32_t>(reverse.value));
  return WriteCentralBased(ar, *this);
}

bool VQ_RotationFX::Read(VQ_Archive& ar, int32_t) {
  ellipse.SetValue(ReadU32(ar));
  axisAngle.value = ReadU32(ar);
  reverse.value = ReadI32(ar);
  return ReadCentralRecord(ar);
}

// ---- bend ----

VQ_BendFX::VQ_BendFX() {
  amplitudeA.SetScale(0.002f, 0.0f);
  amplitudeB.SetScale(0.002f, 0.0f);
  bend.SetScale(0.02f, 0.0f);
  speed.SetScale(0.02f, 0.0f);
}

void VQ_BendFX::Update(double localTime) {
  VQ_FX_Constructor::Update(localTime);
  const float a = amplitudeA.result;
  angle = MixAmplitudes(*this, bendMode.value, a, amplitudeB.result, -a, a);
}

void VQ_BendFX::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  float center[2];
  CentreUv(*this, center);
  effect->SetFloatArray("Center", center, 2);
  effect->SetFloat("Angle", FadeValue(*this) * angle);
  effect->SetFloat("Bend", bend.result);
  DrawByMode(light);
}

bool VQ_BendFX::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BendFX", kVersion);
  ar->Write(amplitudeA.value);
  ar->Write(amplitudeB.value);
  ar->Write(bend.value);
  ar->Write(static_cast<int32_t>(bendMode.value));
  return WriteCentralBased(ar, *this);
}

bool VQ_BendFX::Read(VQ_Archive& ar, int32_t version) {
  amplitudeA.SetValue(ReadU32(ar));
  amplitudeB.SetValue(ReadU32(ar));
  bend.SetValue(ReadU32(ar));
  bendMode.value = ReadI32(ar);
  if (version < 2) bendMode.Assign(static_cast<int>(static_cast<uint32_t>(bendMode.value) + 3u));
  return ReadCentralRecord(ar);
}
