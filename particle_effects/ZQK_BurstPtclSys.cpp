// Bursts and fountains: emission, the set-up of each particle, the records.
#include "particle_effects/ZQK_BurstPtclSys.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/util/GeometryUtils.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

namespace {

// Emits particles in batches from one emitter and gives each its life, start point and velocity.
// Burst and fountain differ only in how EmitParticles arrives at a number of births; both then go
// through EmitBatch, which runs InitParticle on the new entries. The record functions mirror each
// other field by field, so a change to the order on one side needs the same change on the other. A
// fountain nests a complete burst record behind its rate.
constexpr float kDegrees = 3.14159265f / 180.0f;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

base::Vec3 ReadPosition(VQ_Archive& ar) {
  base::Vec3 v{};
  ar->Read(v.x);
  ar->Read(v.y);
  ar->Read(v.z);
  return v;
}

void WritePosition(VQ_Archive& ar, const base::Vec3& v) {
  ar->Write(v.x);
  ar->Write(v.y);
  ar->Write(v.z);
}

}  // namespace


// ---- burst ----

ZQK_BurstPtclSys::ZQK_BurstPtclSys() { speed.SetScale(4.0f, 0.0f); }

// Uses the vector cached in the sector, so UpdateVectors has to run after the angle changes, as
// ReadMotionFields does. An angle of 90 gives (0, -1, 0), which is up on the screen.
base::Vec3 ZQK_BurstPtclSys::ScreenDirection() const {
  return {direction.direction.x, -direction.direction.y, 0.0f};
}

void ZQK_BurstPtclSys::Reset() {
  particles.clear();
  // Goes back to 0 together with the list, because BurstBirths takes this counter and `count` to
  // work out the births due.
  emitted = 0;
}

void ZQK_BurstPtclSys::AttachMech(ZQK_ParticleSystemMech* render) {
  particle_effects::AttachWithOneLayer(*this, render);
  if (!keepId) emitter.CenterOnScreen();
}

void ZQK_BurstPtclSys::EmitParticles(float, ZQK_Newborns& born) {
  EmitBatch(particle_effects::BurstBirths(*this, count.value, emitted, *pool), born);
}

void ZQK_BurstPtclSys::EmitBatch(int n, ZQK_Newborns& born) {
  // `born` may already hold entries; starting the set-up at this index keeps them from being
  // initialised twice.
  const size_t first = born.size();
  emitter.Emit(*pool, born, n);
  particle_effects::SetUpNewborns<ZQK_BurstPtclSys>(*this, &ZQK_BurstPtclSys::InitParticle, born,
                                                    first);
}

void ZQK_BurstPtclSys::InitParticle(ZQK_Particle& p) {
  // A range of 0 at speed 0 is no life rather than 0 / 0; a positive range at speed 0 lives for
  // ever (the pool's cap holds such a fountain).
  const float r = static_cast<float>(range.value);
  // A range of 200 with a stored speed of 25 gives 25 x 4 = 100 pixels per second and a life of 2
  // seconds.
  const float lifetime = r == 0.0f ? 0.0f : r / speed.result;
  appearance.InitParticle(
      p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(p.Pool(), lifetime));
  p.Attach<IPR_Kinematic>(false);
  const float angle = static_cast<float>(direction.value);
  const float spread = static_cast<float>(direction.spread.value);
  const float rad = static_cast<float>(radius.value);
  base::Vec3 v{};
  if (aimMode.value == 0) {
    // The spread is split around the angle: 90 with a spread of 40 draws from 70 to 110 degrees.
    const float lo = angle - spread * 0.5f, hi = angle + spread * 0.5f;
    if (threeD.value != 0) {
      RandomDirection3D(v, 1.0f, lo, hi);
    } else {
      RandomDirection2D(v, 1.0f, lo, hi);
    }
    // The start is shifted along the particle's own direction, so it still flies straight away
    // from the emission point.
    p.position = p.position + v * (Unit() * rad);
  } else {
    // Uniform in distance rather than area, so particles are denser near the middle.
    const float s = Unit() * rad;
    base::Vec3 o{};
    if (threeD.value != 0) {
      RandomDirection3D(o, 1.0f, 0.0f, 360.0f);
    } else {
      RandomDirection2D(o, 1.0f, 0.0f, 360.0f);
    }
    p.position = p.position + o * s;
    const base::Vec3 d = ScreenDirection();
    // A spread of 0 would divide by sin(0) below, and a radius of 0 would put the focus on the
    // start point, leaving a zero vector to normalise.
    if (spread != 0.0f && rad != 0.0f) {
      // Radius 50 and spread 60 give 50 / sin(30 degrees) = 100 pixels to the focus.
      const float h = rad / std::sin(spread * 0.5f * kDegrees);
      v = base::Vec3Normalize(emitter.position.value + d * h - p.position);
    } else {
      v = d;
    }
  }
  p.velocity = v * speed.result;
  p.values[2] = 0.0f;
}

// `withCount` is false for version 1 fountains, whose layout has no count; the member then keeps
// its value.
void ZQK_BurstPtclSys::ReadMotionFields(VQ_Archive& ar, bool withCount) {
  emitter.position.Assign(ReadPosition(ar));
  if (withCount) count.Assign(ReadU32(ar));
  speed.SetValue(ReadU32(ar));
  range.Assign(ReadU32(ar));
  threeD.Assign(ReadI32(ar));
  direction.Assign(ReadU32(ar));
  direction.UpdateVectors();
  direction.spread.Assign(ReadU32(ar));
}

void ZQK_BurstPtclSys::ReadOldGravity(VQ_Archive& ar) {
  appearance.gravity.SetValue(ReadU32(ar));
  // The stored flag becomes 2 when set and 1 when clear, so this conversion never yields mode 0.
  appearance.gravityMode.SetValue(ReadI32(ar) != 0 ? 2 : 1);
  appearance.flags |= ZQK_ParticleAppearance::kForces;
}

void ZQK_BurstPtclSys::ApplyOldEnvelopes() {
  appearance.sizeEnvelope.riseEnd.SetValue(0);
  appearance.sizeEnvelope.fallStart.SetValue(100);
  appearance.opacityEnvelope.riseEnd.SetValue(10);
  appearance.opacityEnvelope.fallStart.SetValue(60);
}

bool ZQK_BurstPtclSys::Read(VQ_Archive& ar, int32_t version) {
  const int32_t v = std::min(version, kRecordVersion);
  ReadMotionFields(ar, true);
  // These branches consume the stream, so their order is the record's layout. Version 2 takes all
  // three, version 3 reads gravity, aim mode and radius, and version 4 only the last two.
  if (v <= 3) ReadOldGravity(ar);
  if (v >= 2) {
    aimMode.Assign(ReadI32(ar));
    radius.Assign(ReadU32(ar));
  }
  if (v <= 2) ApplyOldEnvelopes();
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_BurstPtclSys::Write(VQ_Archive& ar) { return WriteBurstPtclSys(ar, *this); }

// Stores raw values, not scaled results: reading passes the speed through SetValue, which applies
// the factor of 4 again.
bool WriteBurstPtclSys(VQ_Archive& ar, ZQK_BurstPtclSys& system) {
  ar->WriteRecordHead(ZQK_BurstPtclSys::kName, ZQK_BurstPtclSys::kRecordVersion);
  WritePosition(ar, system.emitter.position.value);
  ar->Write(static_cast<uint32_t>(system.count.value));
  ar->Write(static_cast<uint32_t>(system.speed.value));
  ar->Write(static_cast<uint32_t>(system.range.value));
  ar->Write(static_cast<int32_t>(system.threeD.value));
  ar->Write(static_cast<uint32_t>(system.direction.value));
  ar->Write(static_cast<uint32_t>(system.direction.spread.value));
  ar->Write(static_cast<int32_t>(system.aimMode.value));
  ar->Write(static_cast<uint32_t>(system.radius.value));
  return WriteParticleSystemCtrl(ar, system);
}

// ---- fountain ----

void ZQK_FontainPtclSys::EmitParticles(float step, ZQK_Newborns& born) {
  // A rate value of 100 means 20 births per second; at timeline value 0.5 a step of 0.1 seconds
  // counts as 0.05, which is one birth.
  EmitBatch(rate.Count(particle_effects::TimelineValue(*this) * step, pool->Room()), born);
}

bool ZQK_FontainPtclSys::Read(VQ_Archive& ar, int32_t version) {
  rate.rate.SetValue(ReadU32(ar));
  if (version != 1) {
    // The nested head must be consumed to reach the burst's own version. The name is read only to
    // move past it.
    zqk_string name;
    int32_t burstVersion = 0;
    ar->ReadRecordHead(name, burstVersion);
    return ZQK_BurstPtclSys::Read(ar, burstVersion);
  }
  // Version 1 has no nested head, aim mode or radius, and its gravity is always present.
  ReadMotionFields(ar, false);
  ReadOldGravity(ar);
  ApplyOldEnvelopes();
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_FontainPtclSys::ReadEmbedded(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  return ZQK_FontainPtclSys::Read(ar, version);
}

bool ZQK_FontainPtclSys::Write(VQ_Archive& ar) { return WriteFontainPtclSys(ar, *this); }

// The rate precedes the nested burst head because Read takes it before looking at the version.
bool WriteFontainPtclSys(VQ_Archive& ar, ZQK_FontainPtclSys& system) {
  ar->WriteRecordHead(ZQK_FontainPtclSys::kName, ZQK_FontainPtclSys::kRecordVersion);
  ar->Write(static_cast<uint32_t>(system.rate.rate.value));
  return WriteBurstPtclSys(ar, system);
}
