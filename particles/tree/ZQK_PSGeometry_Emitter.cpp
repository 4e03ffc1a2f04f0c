// The emitter geometries: emission counting, the batch of a step, the four kinds and their
// records.
#include "particles/tree/ZQK_PSGeometry_Emitter.h"

#include <cmath>

#include "particles/system/RecordFields.h"
#include "scene/util/GeometryUtils.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

// Turns elapsed time into new particles and stores the settings that control this. A kind's
// EmitParticles calls EmitWith, which has EmitBatch count the births due and make the particles,
// then runs the kind's own lambda on each to set its heading and motion rules, and last hands them
// to the geometry's list and the caller's. The member batch_ holds them in between and is empty
// outside such a call. Records nest: a kind's own fields come first, then the emitter's record,
// which ends with the base geometry's, and Read and Write must keep that order.
float ReadF32(VQ_Archive& ar) {
  float v = 0;
  ar->Read(v);
  return v;
}

// A stored angle, its vectors refreshed at once.
void ReadDirection(VQ_Archive& ar, MediaDirection& d) {
  d.Assign(ReadU32(ar));
  d.UpdateVectors();
}

void ReadSector(VQ_Archive& ar, MediaSector& s) {
  ReadDirection(ar, s);
  s.spread.Assign(ReadU32(ar));
}

void WriteSector(VQ_Archive& ar, const MediaSector& s) {
  ar->Write(static_cast<uint32_t>(s.value));
  ar->Write(static_cast<uint32_t>(s.spread.value));
}

void WriteVec3(VQ_Archive& ar, const base::Vec3& v) {
  ar->Write(v.x);
  ar->Write(v.y);
  ar->Write(v.z);
}

base::Vec3 ReadVec3(VQ_Archive& ar) {
  base::Vec3 v;
  v.x = ReadF32(ar);
  v.y = ReadF32(ar);
  v.z = ReadF32(ar);
  return v;
}

// int() of a quotient, held to the int range first (NaN counts as 0).
int TruncatedQuotient(float q) {
  // The negated test also catches NaN. 2147483520 is the largest float below 2^31, so whatever
  // passes both tests fits the cast.
  if (!(q > -2147483520.0f)) return q != q ? 0 : -2147483647;
  if (q >= 2147483520.0f) return 2147483647;
  return static_cast<int>(q);
}

// The qualified call runs the emitter's own Read; a virtual call would land in the kind's Read
// again and never end.
bool ReadEmitterRecord(VQ_Archive& ar, ZQK_PSGeometry_Emitter& e) {
  return e.ZQK_PSGeometry_Emitter::Read(ar, ar->ReadRecordVersion());
}

// The four transforms of the point, sector and rect kinds after their motion is set.
void AppendMotion(ZQK_PSGeometry_Emitter& e, const ZQK_PtclForcesPrm& forces,
                  ZQK_PtclSys_Particle& p, const ZQK_PtclSys_Particle& parent) {
  // The forces are attached ahead of the kinematic rule, which integrates the acceleration they
  // add.
  p.Attach<PtclTr_StandardForces>(&forces);
  p.Attach<PtclTr_Kinematic>();
  e.AppendEnvelopeMultipliers(p, parent);
}

}  // namespace

// ---- emitter base ----

ZQK_PSGeometry_Emitter::ZQK_PSGeometry_Emitter() = default;

bool ZQK_PSGeometry_Emitter::Read(VQ_Archive& ar, int32_t) {
  lifetime.value = ReadF32(ar);
  count.Assign(ReadU32(ar));
  duration.value = ReadF32(ar);
  pause.value = ReadF32(ar);
  delay.value = ReadF32(ar);
  speed.SetValue(ReadU32(ar));
  speed.jitter.SetValue(ReadU32(ar));
  followParent.Assign(ReadI32(ar));
  zqk_string name_read;
  int32_t version = 0;
  // The name is read only to get past it; the version goes on to the base record.
  ar->ReadRecordHead(name_read, version);
  return ZQK_PtclSys_Geometry::Read(ar, version);
}

bool ZQK_PSGeometry_Emitter::WriteEmitter(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeometry_Emitter", 1);
  ar->Write(lifetime.value);
  ar->Write(static_cast<uint32_t>(count.value));
  ar->Write(duration.value);
  ar->Write(pause.value);
  ar->Write(delay.value);
  ar->Write(static_cast<uint32_t>(speed.value));
  ar->Write(static_cast<uint32_t>(speed.jitter.value));
  ar->Write(static_cast<int32_t>(followParent.value));
  return WriteBase(ar);
}

// Counts births without keeping a remainder between steps: it takes the whole intervals completed
// by the end of the step minus those completed at its start, both measured within the current
// cycle of duration plus pause.
int ZQK_PSGeometry_Emitter::CountEmissions(float dt, double age) const {
  const double e = age - static_cast<double>(delay.value);
  // Still within the delay; a NaN age ends here too.
  if (!(e >= 0.0)) return 0;
  const float d = duration.value;
  const double cycle = static_cast<double>(d) + static_cast<double>(pause.value);
  // A zero, negative or non-finite duration or cycle emits nothing, which also keeps fmod from a
  // zero divisor.
  if (!(d > 0.0f) || !std::isfinite(d) || !(cycle > 0.0) || !std::isfinite(cycle)) return 0;
  // A count of 8 over 2 s gives 0.25 s. A count of 0 gives an infinite interval, so the quotients
  // below are 0 and nothing is born.
  const float interval = d / static_cast<float>(count.value);
  const auto g = static_cast<float>(std::fmod(e, cycle));
  const float h = g + dt;
  // With an interval of 0.25, a step from 0.3 to 0.6 goes from 1 whole interval to 2, so one
  // particle is born.
  if (h < d) return TruncatedQuotient(h / interval) - TruncatedQuotient(g / interval);
  // The step runs past the end of the duration, so it counts only up to there: from 1.9 with a
  // duration of 2 it is 8 - 7 = 1.
  if (g < d) return TruncatedQuotient(d / interval) - TruncatedQuotient(g / interval);
  return 0;
}

void ZQK_PSGeometry_Emitter::EmitBatch(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out) {
  if (!parent) return;
  const int k = TreeRoom(pool, CountEmissions(dt, parent->age));
  const bool follow = followParent.value != 0;
  // A following particle keeps its position relative to the parent, so it starts from zero; a free
  // one starts at the parent's place in the world.
  const base::Vec3 origin = follow ? base::Vec3{} : parent->WorldPosition();
  for (int i = 0; i < k; ++i) {
    // Only a following particle is given the parent, so for a free one the transforms that ask for
    // Parent() find none.
    ZQK_PtclHandle p = MakeTreeParticle(pool, follow ? parent : ZQK_PtclHandle());
    // When no particle can be made the batch ends early; those already in the list are kept.
    if (!p) return;
    p->Attach<PtclTr_MaxAge>(lifetime.value);
    p->position = origin + position.value;
    // Runs after the position is set, and before the kind's lambda adds its own transforms.
    InitParticle(*p);
    out.push_back(std::move(p));
  }
}

// Takes the envelopes at the parent's age now and freezes them as constant multipliers, so the
// child keeps the size (factor 1) and opacity (factor 2) that the parent's age gave at birth.
void ZQK_PSGeometry_Emitter::AppendEnvelopeMultipliers(ZQK_PtclSys_Particle& p,
                                                       const ZQK_PtclSys_Particle& parent) {
  p.Attach<PtclTr_PrmMultiplicator>(1, sizeEnvelope.Factor(parent.values[0]));
  p.Attach<PtclTr_PrmMultiplicator>(2, opacityEnvelope.Factor(parent.values[0]));
}

base::Vec3 ZQK_PSGeometry_Emitter::Heading(const MediaSector& sector, bool cone,
                                           const base::Matrix& m) {
  // The spread lies evenly about the centre angle: centre 90 with spread 40 draws from 70 to 110
  // degrees.
  const float half = static_cast<float>(sector.spread.value) / 2.0f;
  const float centre = static_cast<float>(sector.value);
  base::Vec3 d;
  if (cone) {
    RandomDirection3D(d, 1.0f, centre - half, centre + half);
  } else {
    RandomDirection2D(d, 1.0f, centre - half, centre + half);
  }
  // Transformed as a normal, so the matrix turns the heading but its translation does not shift
  // it.
  return base::Vec3TransformNormal(d, m);
}

template <class Finish>
void ZQK_PSGeometry_Emitter::EmitWith(float dt, const ZQK_PtclHandle& parent, ZQK_PtclList& out,
                                      Finish finish) {
  batch_.clear();
  EmitBatch(dt, parent, batch_);
  // With an empty parent handle EmitBatch adds nothing, so the parent is not dereferenced here.
  for (const ZQK_PtclHandle& p : batch_) finish(*p, *parent);
  for (ZQK_PtclHandle& p : batch_) {
    // The copy has to come before the move below, which gives the batch's own handle away.
    particles.push_back(p);
    out.push_back(std::move(p));
  }
  batch_.clear();
}

// ---- point ----

bool ZQK_PSGeomEmit_Point::Read(VQ_Archive& ar, int32_t) {
  ReadSector(ar, heading);
  startDistance.Assign(ReadU32(ar));
  cone.Assign(ReadI32(ar));
  forces.Read(ar);
  return ReadEmitterRecord(ar, *this);
}

bool ZQK_PSGeomEmit_Point::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeomEmit_Point", 1);
  WriteSector(ar, heading);
  ar->Write(static_cast<uint32_t>(startDistance.value));
  ar->Write(static_cast<int32_t>(cone.value));
  forces.Write(ar);
  return WriteEmitter(ar);
}

void ZQK_PSGeomEmit_Point::EmitParticles(float dt, const ZQK_PtclHandle& parent,
                                         ZQK_PtclList& out) {
  EmitWith(dt, parent, out, [this](ZQK_PtclSys_Particle& p, const ZQK_PtclSys_Particle& P) {
    p.direction = Heading(heading, cone.value != 0, P.matrix);
    p.velocity = p.direction * speed.JitteredValue();
    // Starts the particle up to the start distance along its own heading: a draw of 0.4 with
    // distance 50 puts it 20 pixels out.
    p.position += p.direction * (TreeUnit() * static_cast<float>(startDistance.value));
    AppendMotion(*this, forces, p, P);
  });
}

// ---- sector ----

bool ZQK_PSGeomEmit_Sector::Read(VQ_Archive& ar, int32_t) {
  ReadSector(ar, birth);
  startDistance.Assign(ReadU32(ar));
  ReadSector(ar, heading);
  forces.Read(ar);
  return ReadEmitterRecord(ar, *this);
}

bool ZQK_PSGeomEmit_Sector::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeomEmit_Sector", 1);
  WriteSector(ar, birth);
  ar->Write(static_cast<uint32_t>(startDistance.value));
  WriteSector(ar, heading);
  forces.Write(ar);
  return WriteEmitter(ar);
}

void ZQK_PSGeomEmit_Sector::EmitParticles(float dt, const ZQK_PtclHandle& parent,
                                          ZQK_PtclList& out) {
  EmitWith(dt, parent, out, [this](ZQK_PtclSys_Particle& p, const ZQK_PtclSys_Particle& P) {
    p.direction = Heading(heading, false, P.matrix);
    p.velocity = p.direction * speed.JitteredValue();
    const float distance = TreeUnit() * static_cast<float>(startDistance.value);
    const float half = static_cast<float>(birth.spread.value) / 2.0f;
    const float centre = static_cast<float>(birth.value);
    base::Vec3 offset;
    // The place of birth has its own sector, apart from the heading, so a particle can start on
    // one side and fly another way.
    RandomDirection2D(offset, distance, centre - half, centre + half);
    p.position += offset;
    AppendMotion(*this, forces, p, P);
  });
}

// ---- rect ----

bool ZQK_PSGeomEmit_Rect::Read(VQ_Archive& ar, int32_t) {
  width.Assign(ReadU32(ar));
  height.Assign(ReadU32(ar));
  ReadSector(ar, heading);
  forces.Read(ar);
  return ReadEmitterRecord(ar, *this);
}

bool ZQK_PSGeomEmit_Rect::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeomEmit_Rect", 1);
  ar->Write(static_cast<uint32_t>(width.value));
  ar->Write(static_cast<uint32_t>(height.value));
  WriteSector(ar, heading);
  forces.Write(ar);
  return WriteEmitter(ar);
}

void ZQK_PSGeomEmit_Rect::EmitParticles(float dt, const ZQK_PtclHandle& parent,
                                        ZQK_PtclList& out) {
  EmitWith(dt, parent, out, [this](ZQK_PtclSys_Particle& p, const ZQK_PtclSys_Particle& P) {
    p.direction = Heading(heading, false, P.matrix);
    p.velocity = p.direction * speed.JitteredValue();
    const float w = static_cast<float>(width.value), h = static_cast<float>(height.value);
    // Spread evenly about the position: with a width of 200, a draw of 0.25 gives -50.
    p.position.x += TreeUnit() * w - w / 2.0f;
    p.position.y += TreeUnit() * h - h / 2.0f;
    AppendMotion(*this, forces, p, P);
  });
}

// ---- stream ----

bool ZQK_PSGeomEmit_Stream::Read(VQ_Archive& ar, int32_t) {
  pointA.Assign(ReadVec3(ar));
  pointB.Assign(ReadVec3(ar));
  ReadDirection(ar, firstEdge);
  ReadDirection(ar, secondEdge);
  perspective.Assign(ReadI32(ar));
  return ReadEmitterRecord(ar, *this);
}

bool ZQK_PSGeomEmit_Stream::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeomEmit_Stream", 1);
  WriteVec3(ar, pointA.value);
  WriteVec3(ar, pointB.value);
  ar->Write(static_cast<uint32_t>(firstEdge.value));
  ar->Write(static_cast<uint32_t>(secondEdge.value));
  ar->Write(static_cast<int32_t>(perspective.value));
  return WriteEmitter(ar);
}

void ZQK_PSGeomEmit_Stream::EmitParticles(float dt, const ZQK_PtclHandle& parent,
                                          ZQK_PtclList& out) {
  EmitWith(dt, parent, out, [this](ZQK_PtclSys_Particle& p, const ZQK_PtclSys_Particle& P) {
    // One draw sets both the place and the direction, so a particle born at A flies along the
    // first edge, one at B along the second, and those between fan out without crossing over.
    const float t = TreeUnit();
    const base::Vec3 A = pointA.value, B = pointB.value;
    p.position += A + (B - A) * t;
    const base::Vec4 e1 = firstEdge.direction, e2 = secondEdge.direction;
    const auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    // The y component is negated here just as PtclTr_PerspectiveFlow::Perspective negates the
    // edges; the two must agree for the width to fit the flow. The blend is not normalised, so it
    // is shorter than the edges where they diverge.
    p.direction = {lerp(e1.x, e2.x), -lerp(e1.y, e2.y), lerp(e1.z, e2.z)};
    // No velocity is set at birth: this transform rewrites it from the direction in each step, and
    // it is attached ahead of the kinematic rule that uses it.
    p.Attach<PtclTr_PerspectiveFlow>(this);
    p.Attach<PtclTr_Kinematic>();
    AppendEnvelopeMultipliers(p, P);
  });
}
