// The Kolvane distortions (see VQ_KolvaneFX.h).
#include "screenfx/VQ_KolvaneFX.h"

#include <cmath>

#include "gfx/effect/Effect.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

void BindCentre(const VQ_CentralBased& object, gfx::Effect& effect) {
  float w = 0, h = 0;
  EffectSceneSize(w, h);
  const float center[2] = {object.centre.value.x / w, object.centre.value.y / h};
  effect.SetFloatArray("Center", center, 2);
}

}  // namespace

float KolvaneShift(double t) {
  const double x = t / static_cast<double>(VQ_FX_Constructor::kTwoPi);
  return static_cast<float>(x - std::floor(x));
}

// ---- linear ----

VQ_KolvaneLinear::VQ_KolvaneLinear() {
  speed.SetScale(0.1f, 0.0f);
  amplitude.SetScale(0.002f, 0.0f);
}

void VQ_KolvaneLinear::Load(const VQ_Texture& maskSlot) {
  VQ_FX_Constructor::Load(maskSlot);
  grid.SetGrid(2, 2);
  UpdateGrid();
}

void VQ_KolvaneLinear::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  const float a = amplitude.result;
  const float direction[2] = {directionVector.x * a, directionVector.y * a};
  effect->SetFloatArray("Direction", direction, 2);
  effect->SetFloat("Shift", KolvaneShift(EffectTime()));
  DrawByMode(light);
}

bool VQ_KolvaneLinear::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_KolvaneLinear", 1);
  return WriteDirectionBased(ar, *this);
}

bool VQ_KolvaneLinear::Read(VQ_Archive& ar, int32_t) { return ReadDirectionRecord(ar); }

// ---- radial ----

VQ_KolvaneRadial::VQ_KolvaneRadial() {
  speed.SetScale(0.1f, 0.0f);
  amplitude.SetScale(0.005f, 0.0f);
}

void VQ_KolvaneRadial::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  BindCentre(*this, *effect);
  const float a = amplitude.result;
  const float values[2] = {radialMode.value == 0 ? 0.0f : a, radialMode.value == 0 ? a : 0.0f};
  effect->SetFloatArray("Amplitude", values, 2);
  effect->SetFloat("Shift", KolvaneShift(EffectTime()));
  DrawByMode(light);
}

bool VQ_KolvaneRadial::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_KolvaneRadial", kVersion);
  ar->Write(amplitude.value);
  ar->Write(static_cast<int32_t>(radialMode.value));
  return WriteCentralBased(ar, *this);
}

bool VQ_KolvaneRadial::Read(VQ_Archive& ar, int32_t version) {
  uint32_t u = 0;
  ar->Read(u);
  amplitude.SetValue(u);
  if (version < 2) {
    radialMode.Assign(0);
  } else {
    int32_t i = 0;
    ar->Read(i);
    radialMode.value = i;
  }
  return ReadCentralRecord(ar);
}

// ---- vortical ----

VQ_KolvaneVortical::VQ_KolvaneVortical() {
  speed.SetScale(0.1f, 0.0f);
  ellipseDeform.SetScale(0.001f, 0.0f);
  amplitude.SetScale(0.005f, 0.0f);
}

void VQ_KolvaneVortical::BindAndDraw(VQ_2D_Light& light) {
  if (!effect) return;
  BindCommon(light);
  BindCentre(*this, *effect);
  const float beta = static_cast<float>(axisAngle.value) * 3.1415927f / 180.0f;
  effect->SetMatrix("r_matrix2", base::MatrixRotationZ(beta));
  effect->SetMatrix("r_matrix3", base::MatrixRotationZ(-beta));
  effect->SetFloat("ElipsDeform", ellipseDeform.result);
  effect->SetFloat("Amplitude", vorticalMode.value == 1 ? -amplitude.result : amplitude.result);
  effect->SetFloat("Shift", KolvaneShift(EffectTime()));
  DrawByMode(light);
}

bool VQ_KolvaneVortical::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_KolvaneVortical", 1);
  ar->Write(ellipseDeform.value);
  ar->Write(axisAngle.value);
  ar->Write(static_cast<int32_t>(vorticalMode.value));
  ar->Write(amplitude.value);
  return WriteCentralBased(ar, *this);
}

bool VQ_KolvaneVortical::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  ar->Read(u);
  ellipseDeform.SetValue(u);
  ar->Read(u);
  axisAngle.value = u;
  int32_t i = 0;
  ar->Read(i);
  vorticalMode.value = i;
  ar->Read(u);
  amplitude.SetValue(u);
  return ReadCentralRecord(ar);
}
