// The through-space particle field: births, the double step, the turn and the perspective quads.
#include "particles/system/ZQK_ThroughSpaceCtrl.h"

#include <cmath>

#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"
#include "scene/util/GeometryUtils.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;
using particle_records::Store;

// Copies a speed's value, scale, offset and clock.
void TakeClock(MediaSpeedParam& to, const MediaSpeedParam& from) {
  to.Assign(from.value);
  to.SetScale(from.scale, from.offset);
  to.step = from.step;
  to.total = from.total;
  to.last = from.last;
}

}  // namespace

ZQK_ThroughSpaceCtrl::ZQK_ThroughSpaceCtrl() {
  rotationClock.SetScale(0.4f, 0.0f);
  rotationClock.SetValue(1, nullptr);
  particleClock.SetScale(0.01f, 0.0f);
  particleClock.SetValue(1, nullptr);
}

void ZQK_ThroughSpaceCtrl::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(1);
  if (keepId) return;
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const float w = context != nullptr ? context->sceneWidth : 0.0f;
  const float h = context != nullptr ? context->sceneHeight : 0.0f;
  MediaQuad& area = emitter.geometry.area;
  area.SetFromSize(w, h, base::Vec3{w / 2, h / 2, 0});
  const base::Vec3 a = area.c0.value, b = area.c3.value;
  centre.SetValue(base::Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
}

void ZQK_ThroughSpaceCtrl::EmitParticles(float step, ZQK_Newborns& born) {
  const ZQK_Timing* timeline = timing.Current();
  const float value = timeline != nullptr ? timeline->GetValue() : 1.0f;
  const size_t first = born.size();
  emitter.Emit(*pool, born, step * value);
  const ParticleCallback<ZQK_ThroughSpaceCtrl> setup{&ZQK_ThroughSpaceCtrl::InitNewParticle};
  for (size_t i = first; i < born.size(); ++i) setup.Invoke(*this, born[i]);
  const auto from = born.begin() + static_cast<std::ptrdiff_t>(first);
  particles.insert(outward != 0 ? particles.end() : particles.begin(), from, born.end());
}

void ZQK_ThroughSpaceCtrl::InitNewParticle(ZQK_Particle& p) {
  p.Attach<IPR_Kinematic>(false);
  appearance.InitParticle(
      p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(p.Pool(), kLifetime));
  p.position.z = outward != 0 ? 0.0f : 1.0f;
  p.velocity.z = outward != 0 ? kDepthSpeed : -kDepthSpeed;
}

void ZQK_ThroughSpaceCtrl::Turn(float degrees) {
  float a = std::fmod(angle + degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (!(a < 360.0f)) a = 0.0f;  // -tiny + 360 rounds to 360; NaN restarts
  angle = a;
}

void ZQK_ThroughSpaceCtrl::Update(double time) {
  particleClock.AdvanceClock(time);
  rotationClock.AdvanceClock(time);
  const float s = particleClock.step;
  const float r = rotationClock.step;
  appearance.Tick(time);
  StepParticles(particles, s);
  Simulate(s);
  Turn(reverseRotation.value != 0 ? -r : r);
  if (mech == nullptr) return;
  if (VQ_IndexedMesh<DX_V::PCT>* layer = mech->Layer(0)) {
    RotationAboutPoint(layer->local, centre.value, base::Vec3{0, 0, 1}, angle);
    layer->UpdateWorld(nullptr);
  }
  WriteQuads();
}

void ZQK_ThroughSpaceCtrl::WriteQuads() {
  const VQ_TextureFrames* texture = appearance.CurrentTexture();
  const int count = static_cast<int>(particles.size());
  const ZQK_TexCoords uv = mech->ReserveQuads(0, count, texture, appearance);
  DX_V::PCT* v = mech->LockQuads(0, count);
  if (v == nullptr) return;
  const base::Vec3 c = centre.value;
  const float size = static_cast<float>(appearance.size.value);
  const float aspect = texture != nullptr ? texture->aspect : 1.0f;
  const int mode = appearance.orientation.value;
  const bool spinning = mode == 2 && appearance.spinClock.value != 0;
  for (const ZQK_ParticleHandle& handle : particles) {
    const ZQK_Particle& p = *handle;
    const float z = p.position.z;
    if (!(z > kMinDepth) || !std::isfinite(z)) {
      // Nothing to draw this near: every corner at the centre, transparent.
      for (int i = 0; i < 4; ++i) v[i] = DX_V::PCT{c.x, c.y, c.z, 0u, uv.u[i], uv.v[i]};
      v += 4;
      continue;
    }
    const float k = 1.0f / z;
    base::Matrix m = p.matrix;
    if (spinning) {
      const float a = appearance.SpinAngle(p.values[3]);
      if (a != 0.0f) m = m * base::MatrixRotationZ(a);
    } else if (mode == 1) {
      const base::Vec3 radial = base::Vec3Normalize(p.position - c);
      base::Matrix turn;
      RotationBetweenVectors(turn, radial.x, radial.y, radial.z, 1.0f, 0.0f, 0.0f);
      m = m * turn;
    }
    const base::Vec3 X = base::Vec3TransformCoord({size, 0, 0}, m) * 0.5f;
    const base::Vec3 Y = base::Vec3TransformCoord({0, aspect * size, 0}, m) * 0.5f;
    const base::Vec3 corners[4] = {p.position - X + Y, p.position - X - Y, p.position + X + Y,
                                   p.position + X - Y};
    for (int i = 0; i < 4; ++i) {
      const base::Vec3 q = c + (corners[i] - c) * k;
      v[i].x = q.x;
      v[i].y = q.y;
      v[i].z = q.z;
      v[i].u = uv.u[i] * p.cellSize.x + p.cellOffset.x;
      v[i].v = uv.v[i] * p.cellSize.y + p.cellOffset.y;
    }
    mech->SetQuadColor(appearance.ParticleOpacity(p), v);
    v += 4;
  }
  mech->UnlockLayer(0);
}

// ---- record ----

bool ZQK_ThroughSpaceCtrl::Read(VQ_Archive& ar, int32_t version) {
  Store(emitter.counter.rate, ReadU32(ar));
  ReadMediaQuad(ar, emitter.geometry.area);
  Store(rotationClock, ReadU32(ar));
  reverseRotation.Assign(ReadI32(ar));
  base::Vec3 point;
  ar->Read(point.x);
  ar->Read(point.y);
  ar->Read(point.z);
  centre.Assign(point);
  ar->Read(outward);
  if (version >= 2) Store(particleClock, ReadU32(ar));
  if (version <= 2) {
    // Older records had no envelopes of their own: the look they were made with.
    ZQK_ParticleAppearance& a = appearance;
    a.sizeEnvelope.riseEnd.SetValue(0);
    a.sizeEnvelope.fallStart.SetValue(100);
    a.opacityEnvelope.riseEnd.SetValue(outward != 0 ? 0 : 10);
    a.opacityEnvelope.fallStart.SetValue(outward != 0 ? 90 : 100);
  }
  const bool ok = ReadParticleSystemCtrl(ar, *this);
  if (version <= 1) {
    // The particles' pace was the texture speed.
    TakeClock(particleClock, appearance.textureClock);
    appearance.textureClock.SetValue(100);
  }
  return ok;
}

bool ZQK_ThroughSpaceCtrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kClassName, kVersion);
  ar->Write(static_cast<uint32_t>(emitter.counter.rate.value));
  WriteMediaQuad(ar, emitter.geometry.area);
  ar->Write(static_cast<uint32_t>(rotationClock.value));
  ar->Write(static_cast<int32_t>(reverseRotation.value));
  ar->Write(centre.value.x);
  ar->Write(centre.value.y);
  ar->Write(centre.value.z);
  ar->Write(outward);
  ar->Write(static_cast<uint32_t>(particleClock.value));
  return WriteParticleSystemCtrl(ar, *this);
}
