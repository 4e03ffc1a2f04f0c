#include "generators/single/ZQK_SingleParticle.h"

#include <cmath>

#include "generators/GenCommon.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/util/GeometryUtils.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

}  // namespace

// ---- ZQK_SingleParticle ----

void ZQK_SingleParticle::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(1);
  render->ReserveQuads(0, 1, appearance.CurrentTexture(), appearance);
  WriteParticle();
}

void ZQK_SingleParticle::WriteParticle() {
  if (mech == nullptr || mech->LayerCount() == 0) return;
  DX_V::PCT* v = mech->LockQuads(0, 1);
  if (v == nullptr) return;
  const base::Vec3 corners[4] = {quad.c1.value, quad.c0.value, quad.c3.value, quad.c2.value};
  const ZQK_TexCoords uv = BaseTexCoords(appearance.CurrentTexture(), appearance);
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i].x;
    v[i].y = corners[i].y;
    v[i].z = corners[i].z;
    v[i].u = uv.u[i];
    v[i].v = uv.v[i];
  }
  mech->UnlockLayer(0);
}

bool ZQK_SingleParticle::ReadSingleParticle(VQ_Archive& ar) {
  ReadMediaQuad(ar, quad);
  return ReadParticleSystemCtrl(ar, *this);
}

bool WriteSingleParticle(VQ_Archive& ar, ZQK_SingleParticle& object) {
  ar->WriteRecordHead(u"ZQK_SingleParticle", ZQK_SingleParticle::kRecordVersion);
  WriteMediaQuad(ar, object.quad);
  return WriteParticleSystemCtrl(ar, object);
}

// ---- ZQK_StaticObject ----

ZQK_StaticObject::ZQK_StaticObject() {
  spin.SetScale(0.4f, 0.0f);
  spin.SetValue(1, nullptr);
}

void ZQK_StaticObject::Update(double time) {
  appearance.Tick(time);
  if (mech == nullptr) return;
  if (DX_V::PCT* v = mech->LockQuads(0, 1)) {
    mech->SetQuadColor(TimelineValue(*this), v);
    mech->UnlockLayer(0);
  }
  if (spin.value != 0) {
    spin.AdvanceClock(time);
    float a = spinDirection.value == 0 ? angle + spin.step : angle - spin.step;
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
    angle = a < 360.0f ? a : 0.0f;  // -tiny + 360 rounds up to 360
  } else {
    angle = 0.0f;
  }
  VQ_IndexedMesh<DX_V::PCT>* layer = mech->Layer(0);
  if (layer == nullptr) return;
  const base::Vec3 centre{(quad.c0.value.x + quad.c3.value.x) * 0.5f,
                          (quad.c0.value.y + quad.c3.value.y) * 0.5f, 0.0f};
  base::Matrix turn;
  RotationAboutPoint(turn, centre, {0.0f, 0.0f, 1.0f}, angle);
  layer->UpdateWorld(&turn);
}

bool ZQK_StaticObject::Read(VQ_Archive& ar, int32_t) { return ReadStaticObject(ar); }

bool ZQK_StaticObject::ReadStaticObject(VQ_Archive& ar) {
  particle_records::Store(spin, ReadU32(ar));
  spinDirection.value = ReadI32(ar);
  ar->ReadRecordVersion();
  return ReadSingleParticle(ar);
}

bool ZQK_StaticObject::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  return WriteStaticObject(ar, *this);
}

bool WriteStaticObject(VQ_Archive& ar, ZQK_StaticObject& object) {
  ar->Write(static_cast<uint32_t>(object.spin.value));
  ar->Write(static_cast<int32_t>(object.spinDirection.value));
  return WriteSingleParticle(ar, object);
}
