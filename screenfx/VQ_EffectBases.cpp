// The direction-, centre- and line-based effect bases (see VQ_EffectBases.h).
#include "screenfx/VQ_EffectBases.h"

#include <cmath>

#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

void DirectionChanged(VQ_DirectionBased* object) { object->UpdateDirection(); }

void Normalise2(float& x, float& y) {
  const float length = std::sqrt(x * x + y * y);
  if (length > 0.0f) {
    x /= length;
    y /= length;
  }
}

// The line a u + b v + c = 0 through p and q, scaled so that the left side is the signed
// distance; a zero-length segment gives the unscaled coefficients (all zero).
void LineThrough(const base::Vec2& p, const base::Vec2& q, float out[3]) {
  out[0] = p.y - q.y;
  out[1] = q.x - p.x;
  out[2] = q.y * p.x - q.x * p.y;
  const float length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
  if (length > 0.0f)
    for (int i = 0; i < 3; ++i) out[i] /= length;
}

}  // namespace

float FadeValue(const VQ_FX_Constructor& effect) { return effect.TimelineValue(); }

float MixAmplitudes(const VQ_FX_Constructor& effect, int mode, float a, float b, float whenZero,
                    float otherwise) {
  if (mode >= 2) {
    const float w = effect.Waveform(mode);
    return w * (a + b) * 0.5f + (a - b) * 0.5f;
  }
  return mode == 0 ? whenZero : otherwise;
}

void EffectSceneSize(float& width, float& height) {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  width = context != nullptr ? context->sceneWidth : 0.0f;
  height = context != nullptr ? context->sceneHeight : 0.0f;
  if (!(width > 0.0f) || !(height > 0.0f)) {
    width = 800.0f;
    height = 600.0f;
  }
}

// ---- direction ----

VQ_DirectionBased::VQ_DirectionBased() {
  BindCallback();
  UpdateDirection();
}

VQ_DirectionBased::VQ_DirectionBased(const VQ_DirectionBased& other)
    : VQ_FX_Constructor(other), amplitude(other.amplitude), direction(other.direction) {
  BindCallback();
  UpdateDirection();
}

void VQ_DirectionBased::BindCallback() { holder_.BindCallback(&DirectionChanged, &direction); }

void VQ_DirectionBased::UpdateDirection() {
  const int32_t degrees = static_cast<int32_t>(360u - direction.value);
  const float radians = static_cast<float>(degrees) * 3.1415927f / 180.0f;
  directionVector = base::Vec4Transform({1, 0, 0, 0}, base::MatrixRotationZ(radians));
}

bool VQ_DirectionBased::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  ar->Read(u);
  amplitude.SetValue(u);
  ar->Read(u);
  direction.value = u;  // stored: the clone's copy recomputes the vector
  return ReadFXRecord(ar);
}

bool VQ_DirectionBased::ReadDirectionRecord(VQ_Archive& ar) {
  return Read(ar, ar->ReadRecordVersion());
}

bool WriteDirectionBased(VQ_Archive& ar, VQ_DirectionBased& object) {
  ar->WriteRecordHead(u"VQ_DirectionBased", 1);
  ar->Write(object.amplitude.value);
  ar->Write(object.direction.value);
  return WriteFXConstructor(ar, object);
}

// ---- centre ----

void VQ_CentralBased::Load(const VQ_Texture& maskSlot) {
  if (!keepId) {
    const VQ_SceneFrame& frame = GetCurrentSceneFrame();
    centre.value = base::Vec3{static_cast<float>(frame.width) * 0.5f,
                              static_cast<float>(frame.height) * 0.5f, 0.0f};
    keepId = true;
    centre.NotifyAll(nullptr);
  }
  VQ_FX_Constructor::Load(maskSlot);
}

bool VQ_CentralBased::Read(VQ_Archive& ar, int32_t) {
  base::Vec3 c;
  ar->Read(c.x);
  ar->Read(c.y);
  ar->Read(c.z);
  centre.value = c;
  return ReadFXRecord(ar);
}

bool VQ_CentralBased::ReadCentralRecord(VQ_Archive& ar) {
  return Read(ar, ar->ReadRecordVersion());
}

namespace {
void WriteCentre(VQ_Archive& ar, const VQ_CentralBased& object) {
  ar->Write(object.centre.value.x);
  ar->Write(object.centre.value.y);
  ar->Write(object.centre.value.z);
}
}  // namespace

bool WriteCentralBased(VQ_Archive& ar, VQ_CentralBased& object) {
  ar->WriteRecordHead(u"VQ_CentralBased", 1);
  WriteCentre(ar, object);
  return WriteFXConstructor(ar, object);
}

// ---- line ----

VQ_LineBased::VQ_LineBased(const VQ_LineBased& other)
    : VQ_CentralBased(other), lineDirection(other.lineDirection) {
  lineDirection.UpdateVectors();
  std::copy(std::begin(other.ln), std::end(other.ln), std::begin(ln));
  std::copy(std::begin(other.lt), std::end(other.lt), std::begin(lt));
}

void VQ_LineBased::Load(const VQ_Texture& maskSlot) {
  VQ_CentralBased::Load(maskSlot);
  UpdateLines();
}

void VQ_LineBased::UpdateLines() {
  float w = 0, h = 0;
  EffectSceneSize(w, h);
  const base::Vec3 c = centre.value;
  const base::Vec4 d = lineDirection.direction, n = lineDirection.normal;
  const base::Vec2 p0{c.x / w, c.y / h};
  const base::Vec2 p1{(c.x + d.x) / w, (c.y - d.y) / h};
  const base::Vec2 p2{(c.x + n.x) / w, (c.y - n.y) / h};
  LineThrough(p0, p1, ln);
  LineThrough(p0, p2, lt);
}

void VQ_LineBased::BindLine(VQ_2D_Light& light) {
  BindCommon(light);
  if (!effect) return;
  float w = 0, h = 0;
  EffectSceneSize(w, h);
  const base::Vec3 c = centre.value;
  const float center[2] = {c.x / w, c.y / h};
  effect->SetFloatArray("Center", center, 2);
  effect->SetFloatArray("Ln", ln, 3);
  effect->SetFloatArray("Lt", lt, 3);
  const base::Vec4 d = lineDirection.direction, n = lineDirection.normal;
  float t[2] = {n.x / w, -n.y / h};
  Normalise2(t[0], t[1]);
  effect->SetFloatArray("t", t, 2);
  float along[2] = {d.x / w, -d.y / h};
  Normalise2(along[0], along[1]);
  effect->SetFloatArray("n", along, 2);
}

bool VQ_LineBased::ReadLineRecord(VQ_Archive& ar) {
  const int32_t version = ar->ReadRecordVersion();
  uint32_t u = 0;
  ar->Read(u);
  lineDirection.value = u;
  lineDirection.UpdateVectors();
  return VQ_CentralBased::Read(ar, version);
}

bool WriteLineBased(VQ_Archive& ar, VQ_LineBased& object) {
  ar->WriteRecordHead(u"VQ_LineBased", 1);
  ar->Write(object.lineDirection.value);
  WriteCentre(ar, object);
  return WriteFXConstructor(ar, object);
}
