// The particle trace: the running point, its drops and its record.
#include "particle_effects/ZQK_ParticleTrace.h"

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/util/GeometryUtils.h"

namespace {

using particle_records::ReadU32;
using particle_records::Store;

// Runs a point along a path once per timeline cycle and drops particles at equal distances behind
// it. EmitParticles adds up the distance covered in `runDistance` and moves the cursor one spacing
// per drop, so the two have to be reset together. SpawnTraceParticle scatters each drop, sets it
// up and appends it to the list. No drop is made until AttachMech has created the cursor.
constexpr float kPi = 3.14159265f;

}  // namespace

ZQK_ParticleTrace::ZQK_ParticleTrace() { driftSpeed.SetScale(1.0f, 0.0f); }

// The cursor is left out because it refers to the other object's samples; AttachMech makes one for
// the copy.
ZQK_ParticleTrace::ZQK_ParticleTrace(const ZQK_ParticleTrace& other)
    : ZQK_ParticleSystemCtrl(other),
      path(other.path),
      dropCount(other.dropCount),
      lifetime(other.lifetime),
      scatterRadius(other.scatterRadius),
      driftSpeed(other.driftSpeed) {}

void ZQK_ParticleTrace::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  quadsWithSteps = true;  // births only join the back
  render->SetLayerCount(1);
  path.RebuildSamples();
  cursor = ZQK_ParticlePool::Make<ZQK_PathCursor>(pool.Get(), &path.Samples());
  runDistance = 0.0f;
}

void ZQK_ParticleTrace::EmitParticles(float step, ZQK_Newborns&) {
  if (!cursor) return;
  const ZQK_Timing* timeline = timing.Current();
  const float L = path.totalLength;
  const float cycle = timeline != nullptr ? timeline->GetCycleLength() : 0.0f;
  const unsigned n = dropCount.value;
  // Any of these conditions sends the point back to the start. A count of 1 would make the spacing
  // below a division by zero, and the negated comparisons also catch NaN.
  if (timeline == nullptr || timeline->GetState() != ZQK_Timing::kOn || !(L > 0.0f) ||
      !(cycle > 0.0f) || n <= 1) {
    cursor->Rewind();
    runDistance = 0.0f;
    return;
  }
  base::Vec3 at, along;
  // A distance of 0 marks a fresh run and puts a drop on the path's start. If that birth fails the
  // distance stays 0, so the next step tries again.
  if (runDistance == 0.0f) {
    cursor->Advance(0.0f, 0.0f, at, along);
    if (!SpawnTraceParticle(at, along)) return;
  }
  runDistance += L * step / cycle;
  // Length 500 and 11 drops give a spacing of 50, as the first drop needs no gap before it.
  const float spacing = L / static_cast<float>(n - 1);
  if (!(runDistance > spacing)) return;
  for (;;) {
    cursor->Advance(spacing, 0.0f, at, along);
    if (!SpawnTraceParticle(at, along)) return;
    const float before = runDistance;
    runDistance -= spacing;
    // A distance of 120 with spacing 50 makes two drops and carries 20 over to the next step. The
    // second test ends the loop when the spacing is too small to change the float.
    if (!(spacing < runDistance) || !(runDistance < before)) return;
  }
}

bool ZQK_ParticleTrace::SpawnTraceParticle(const base::Vec3& at, const base::Vec3& along) {
  base::Vec3 offset;
  RandomDirection2D(offset, static_cast<float>(scatterRadius.value), 0.0f, 360.0f);
  ZQK_ParticleHandle handle = NewParticle(*pool, at + offset);
  if (!handle) return false;
  ZQK_Particle& p = *handle;
  appearance.InitParticle(p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(
                                 p.Pool(), lifetime.result));
  if (appearance.orientation.value == 1) {
    // The tangent is normalised before it is turned against the x axis, and the turn is multiplied
    // onto the matrix the appearance left.
    const base::Vec3 d = base::Vec3Normalize(along);
    base::Matrix turn;
    RotationBetweenVectors(turn, d.x, d.y, d.z, 1.0f, 0.0f, 0.0f);
    p.matrix = p.matrix * turn;
  }
  const float theta = static_cast<float>(base::Rand()) / 32767.0f * 360.0f * 2.0f * kPi / 360.0f;
  // Turns a vector along z around the path's tangent by a random angle. For a path lying flat in
  // the screen plane, the drift is therefore always at right angles to it.
  p.velocity = base::Vec3TransformCoord({0.0f, 0.0f, driftSpeed.result},
                                        base::MatrixRotationAxis(along, theta));
  p.Attach<IPR_Kinematic>(false);
  particles.push_back(std::move(handle));
  return true;
}

// ---- record ----

bool ZQK_ParticleTrace::Read(VQ_Archive& ar, int32_t) {
  path.points.clear();
  ReadBSplinePntVector(ar, path.points);
  dropCount.value = ReadU32(ar);
  Store(lifetime, ReadU32(ar));
  scatterRadius.value = ReadU32(ar);
  Store(driftSpeed, ReadU32(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

// Neither the cursor nor the distance run is stored, so a loaded trace starts its path afresh.
bool ZQK_ParticleTrace::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kClassName, kVersion);
  WriteBSplinePntVector(ar, path.points);
  ar->Write(static_cast<uint32_t>(dropCount.value));
  ar->Write(static_cast<uint32_t>(lifetime.value));
  ar->Write(static_cast<uint32_t>(scatterRadius.value));
  ar->Write(static_cast<uint32_t>(driftSpeed.value));
  return WriteParticleSystemCtrl(ar, *this);
}
