#include "generators/single/ZQK_ParticlePathCtrl.h"

#include "host/render/ZQK_RenderContext.h"
#include "particles/system/RecordFields.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

}  // namespace

// ---- ZQK_ParticlePathCtrl ----

ZQK_ParticlePathCtrl::ZQK_ParticlePathCtrl() { path.smoothing = 1; }

void ZQK_ParticlePathCtrl::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  if (!keepId) {
    const ZQK_RenderContext* context = CurrentRenderContextSlot();
    const float w = context != nullptr ? context->sceneWidth : 0.0f;
    const float h = context != nullptr ? context->sceneHeight : 0.0f;
    path.points.clear();
    path.InsertPoint(DX_SmartPnt({w / 3.0f, h / 2.0f, 0.0f}), nullptr);
    path.InsertPoint(DX_SmartPnt({2.0f * w / 3.0f, h / 2.0f, 0.0f}), nullptr);
  }
  path.RebuildSamples();
  path.walker.Reset();
}

bool ZQK_ParticlePathCtrl::ReadParticlePathCtrl(VQ_Archive& ar) {
  ReadSmartPntVector(ar, path.points);
  return ReadParticleSystemCtrl(ar, *this);
}

bool WriteParticlePathCtrl(VQ_Archive& ar, ZQK_ParticlePathCtrl& object) {
  ar->WriteRecordHead(u"ZQK_ParticlePathCtrl", ZQK_ParticlePathCtrl::kRecordVersion);
  WriteSmartPntVector(ar, object.path.points);
  return WriteParticleSystemCtrl(ar, object);
}

// ---- ZQK_SigleObjectPath ----

ZQK_SigleObjectPath::ZQK_SigleObjectPath() {
  stepSpeed.SetScale(0.1f, 0.0f);
  stepSpeed.SetValue(1, nullptr);
}

void ZQK_SigleObjectPath::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticlePathCtrl::AttachMech(render);
  render->SetLayerCount(1);
  render->ReserveQuads(0, 1, appearance.CurrentTexture(), appearance);
}

void ZQK_SigleObjectPath::Reset() { path.walker.Reset(); }

void ZQK_SigleObjectPath::Update(double time) {
  speed.AdvanceClock(time);
  appearance.Tick(time);
  stepSpeed.AdvanceClock(time);
  if (mech == nullptr) return;
  DX_V::PCT* v = mech->LockQuads(0, 1);
  if (v == nullptr) return;

  // A path without a point has nowhere to stand the quad: nothing is drawn.
  mech->SetQuadCount(0, path.polyline.empty() ? 0 : 1);
  path.walker.distanceToGo += stepSpeed.result;
  base::Vec3 p{};
  path.PingPongAdvance(p);
  const base::Vec3 d = path.walker.direction;
  if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) heading = d;

  base::Vec3 a{1.0f, 0.0f, 0.0f}, b{0.0f, 1.0f, 0.0f};
  switch (orientation.value) {
    case kAlongMotion:
      a = heading;
      b = {heading.y, -heading.x, 0.0f};
      break;
    case kMirrorLeft:
      if (d.x < 0.0f) a = {-1.0f, 0.0f, 0.0f};
      break;
    case kMirrorDown:
      if (d.y > 0.0f) b = {0.0f, -1.0f, 0.0f};
      break;
    default:
      break;
  }

  // Picture pixels times the size percent, as whole numbers, then divided by 100.
  const VQ_TextureFrames* texture = appearance.CurrentTexture();
  const unsigned size = appearance.size.value;
  const unsigned tw = texture != nullptr ? static_cast<unsigned>(texture->width) : 0u;
  const unsigned th = texture != nullptr ? static_cast<unsigned>(texture->height) : 0u;
  const float w = static_cast<float>(tw * size / 100u);
  const float h = static_cast<float>(th * size / 100u);
  const base::Vec3 ha = a * (w / 2.0f), hb = b * (h / 2.0f);
  const base::Vec3 corners[4] = {p - ha + hb, p - ha - hb, p + ha + hb, p + ha - hb};

  const ZQK_TexCoords uv = BaseTexCoords(texture, appearance);
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i].x;
    v[i].y = corners[i].y;
    v[i].z = corners[i].z;
    v[i].u = uv.u[i];
    v[i].v = uv.v[i];
  }
  mech->SetQuadColor(1.0f, v);
  mech->UnlockLayer(0);
}

bool ZQK_SigleObjectPath::Read(VQ_Archive& ar, int32_t) {
  particle_records::Store(stepSpeed, ReadU32(ar));
  orientation.value = ReadI32(ar);
  ar->ReadRecordVersion();
  return ReadParticlePathCtrl(ar);
}

bool ZQK_SigleObjectPath::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(stepSpeed.value));
  ar->Write(static_cast<int32_t>(orientation.value));
  return WriteParticlePathCtrl(ar, *this);
}
