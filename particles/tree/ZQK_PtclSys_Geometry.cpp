// The geometry base, the point, trace and swarm geometries, and their records.
#include "particles/tree/ZQK_PtclSys_Geometry.h"

#include <algorithm>

#include "base/Random.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

// Field order and widths must match WriteOscillation: two unsigned values, then a signed mode.
void ReadOscillation(VQ_Archive& ar, ZQK_OscilationPrm& o) {
  o.amplitude.SetValue(ReadU32(ar));
  o.frequency.SetValue(ReadU32(ar));
  o.mode.Assign(ReadI32(ar));
}

void WriteOscillation(VQ_Archive& ar, const ZQK_OscilationPrm& o) {
  ar->Write(static_cast<uint32_t>(o.amplitude.value));
  ar->Write(static_cast<uint32_t>(o.frequency.value));
  ar->Write(static_cast<int32_t>(o.mode.value));
}

// The parameter's own value comes first, then the jitter nested in it.
void ReadJitter(VQ_Archive& ar, ZQK_JitterParam& j) {
  j.SetValue(ReadU32(ar));
  j.jitter.SetValue(ReadU32(ar));
}

void WriteJitter(VQ_Archive& ar, const ZQK_JitterParam& j) {
  ar->Write(static_cast<uint32_t>(j.value));
  ar->Write(static_cast<uint32_t>(j.jitter.value));
}

// The base record that follows a subclass's own fields.
bool ReadBaseRecord(VQ_Archive& ar, ZQK_PtclSys_Geometry& g) {
  // The qualified name bypasses virtual dispatch. A plain g.Read would land in the subclass's
  // Read, which calls this function again without end.
  return g.ZQK_PtclSys_Geometry::Read(ar, ar->ReadRecordVersion());
}

}  // namespace

// A draw of 32767 gives exactly 1, so the upper end is included.
float TreeUnit() { return static_cast<float>(base::Rand()) / 32767.0f; }

// ---- base ----

ZQK_PtclSys_Geometry::ZQK_PtclSys_Geometry() {
  size.SetScale(0.01f, 0.0f);
  // A stored 25 becomes 25 x -0.01 + 1 = 0.75 opacity.
  transparency.SetScale(-0.01f, 1.0f);
  for (ZQK_OscilationPrm* o : {&vibrationAlong, &vibrationAcross}) {
    o->amplitude.SetScale(1.0f, 0.0f);
    o->amplitude.SetValue(50);
  }
}

// Inside a destructor the virtual call reaches the base version, so a subclass whose override does
// more must clean up in its own destructor.
ZQK_PtclSys_Geometry::~ZQK_PtclSys_Geometry() { ClearParticles(); }

// Fields carry no tags: the order here and in WriteBase must change together.
bool ZQK_PtclSys_Geometry::Read(VQ_Archive& ar, int32_t) {
  ar->Read(name);
  base::Vec3 at;
  ar->Read(at.x);
  ar->Read(at.y);
  ar->Read(at.z);
  position.Assign(at);
  ReadOscillation(ar, sizeOscillation);
  ReadOscillation(ar, opacityOscillation);
  ReadJitter(ar, size);
  ReadJitter(ar, transparency);
  ReadAgeEnvelopeParams(ar, sizeEnvelope);
  ReadAgeEnvelopeParams(ar, opacityEnvelope);
  ReadOscillation(ar, vibrationAlong);
  ReadOscillation(ar, vibrationAcross);
  spin.Read(ar);
  return true;
}

bool ZQK_PtclSys_Geometry::WriteBase(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PtclSys_Geometry", 1);
  ar->Write(name);
  ar->Write(position.value.x);
  ar->Write(position.value.y);
  ar->Write(position.value.z);
  WriteOscillation(ar, sizeOscillation);
  WriteOscillation(ar, opacityOscillation);
  WriteJitter(ar, size);
  WriteJitter(ar, transparency);
  WriteAgeEnvelopeParams(ar, sizeEnvelope);
  WriteAgeEnvelopeParams(ar, opacityEnvelope);
  WriteOscillation(ar, vibrationAlong);
  WriteOscillation(ar, vibrationAcross);
  spin.Write(ar);
  return true;
}

// In a 4 x 2 atlas a cell is 0.25 x 0.5, and column 3, row 1 starts at (0.75, 0.5). Both counts
// must be at least 1 for the divisions and remainders, which SetAtlas ensures. Separate statements
// fix the order of the two random draws.
void ZQK_PtclSys_Geometry::PickCell(ZQK_PtclSys_Particle& p) const {
  const auto c = static_cast<float>(columns), r = static_cast<float>(rows);
  p.cellSize = {1.0f / c, 1.0f / r};
  const int column = base::Rand() % columns;
  const int row = base::Rand() % rows;
  p.cellOffset = {static_cast<float>(column) / c, static_cast<float>(row) / r};
}

// In these calls 1 goes with the size parameters and 2 with the opacity ones, as in the point
// geometry's envelopes. The transforms are handed the addresses of this geometry's fields.
void ZQK_PtclSys_Geometry::InitParticle(ZQK_PtclSys_Particle& p) {
  PickCell(p);
  p.Attach<PtclTr_JitterUpdater>(1, &size);
  p.Attach<PtclTr_JitterUpdater>(2, &transparency);
  p.Attach<PtclTr_Oscilator>(1, &sizeOscillation);
  p.Attach<PtclTr_Oscilator>(2, &opacityOscillation);
  p.Attach<PtclTr_Vibrator>(3, &vibrationAlong);
  p.Attach<PtclTr_Vibrator>(4, &vibrationAcross);
  p.Attach<PtclTr_StandardSpin>(&spin);
}

void ZQK_PtclSys_Geometry::SpawnFrom(const ZQK_PtclHandle&, ZQK_PtclList&) {}

void ZQK_PtclSys_Geometry::EmitParticles(float, const ZQK_PtclHandle&, ZQK_PtclList&) {}

void ZQK_PtclSys_Geometry::ClearParticles() { particles.clear(); }

// The particle is already in `particles` on return, so callers add it only to their `out` list and
// must not store it again. The position is set before the virtual InitParticle, which may
// therefore read or change it.
ZQK_PtclHandle ZQK_PtclSys_Geometry::NewParticle(const ZQK_PtclHandle& parent) {
  ZQK_PtclHandle h = MakeTreeParticle(pool, parent);
  if (!h) return h;
  h->position = position.value;
  InitParticle(*h);
  particles.push_back(h);
  return h;
}

// Compacts in place: if B dies among A, B, C, D, then C moves to slot 1, D to slot 2 and the list
// shrinks to 3. Each particle is stepped once.
void ZQK_PtclSys_Geometry::SweepParticles(float dt) {
  size_t kept = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    if (!particles[i]->Step(dt)) continue;
    // Skips moving a handle onto itself, which could empty it.
    if (kept != i) particles[kept] = std::move(particles[i]);
    ++kept;
  }
  particles.resize(kept);
}

void ZQK_PtclSys_Geometry::SetAtlas(int new_columns, int new_rows) {
  columns = std::max(new_columns, 1);
  rows = std::max(new_rows, 1);
  // The old cells were cut for the previous grid and would show the wrong part of the atlas.
  for (const ZQK_PtclHandle& p : particles) PickCell(*p);
}

// ---- point ----

bool ZQK_PSGeometry_Point::Read(VQ_Archive& ar, int32_t) { return ReadBaseRecord(ar, *this); }

bool ZQK_PSGeometry_Point::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeometry_Point", 1);
  return WriteBase(ar);
}

void ZQK_PSGeometry_Point::SpawnFrom(const ZQK_PtclHandle& parent, ZQK_PtclList& out) {
  ZQK_PtclHandle h = NewParticle(parent);
  if (!h) return;
  // Without a parent there is no age to inherit, so the particle keeps its own.
  if (parent) h->Attach<PtclTr_InheritAge>();
  h->Attach<PtclTr_AgeTransform>(1, &sizeEnvelope);
  h->Attach<PtclTr_AgeTransform>(2, &opacityEnvelope);
  h->Attach<PtclTr_InheritVectorPrm>(3);
  // Moving is fine here, as `particles` holds a handle of its own.
  out.push_back(std::move(h));
}

// ---- trace ----

bool ZQK_PSGeometry_Trace::Read(VQ_Archive& ar, int32_t) { return ReadBaseRecord(ar, *this); }

bool ZQK_PSGeometry_Trace::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeometry_Trace", 1);
  return WriteBase(ar);
}

// Skips NewParticle, so trace points get no atlas cell and none of the common transforms. They
// have no parent either, which is why the world position is stored. cellSize.x carries the length
// of the segment instead of an atlas width.
void ZQK_PSGeometry_Trace::EmitParticles(float, const ZQK_PtclHandle& parent, ZQK_PtclList& out) {
  if (!parent) return;
  const base::Vec3 at = parent->WorldPosition();
  const base::Vec3 heading = base::Vec3Normalize(parent->velocity);
  float length = 0.0f;
  const size_t n = particles.size();
  if (n >= 2) {
    // Measures from the second-to-last point because the last one is still being dragged. With
    // points at 0 and 8, a parent at 9 is 9 away, so the last point moves to 9 with length 9. At
    // 12 the distance is 12, so a new point is added with length 12, and the one at 9 stays put
    // from then on.
    const float d = base::Vec3Length(at - particles[n - 2]->position);
    if (d < kMinSpacing) {
      ZQK_PtclSys_Particle& last = *particles[n - 1];
      last.position = at;
      last.direction = heading;
      last.cellSize.x = d;
      return;
    }
    // Reached only with two points or more; the first two are added without a spacing test and
    // keep length 0.
    length = d;
  }
  ZQK_PtclHandle h = MakeTreeParticle(pool, ZQK_PtclHandle());
  if (!h) return;
  // Ends the point's life after kPointLifetime; the stem's SweepParticles then removes it from the
  // chain.
  h->Attach<PtclTr_MaxAge>(kPointLifetime);
  h->position = at;
  h->direction = heading;
  h->cellSize.x = length;
  particles.push_back(h);
  out.push_back(std::move(h));
}

// ---- swarm ----

ZQK_PSGeometry_Swarm::ZQK_PSGeometry_Swarm() {
  speed.SetScale(0.04f, 0.0f);
  // The offsets keep both results above zero: a stored 0 still gives 0.1 here and 0.02 for the
  // inertia.
  changeFrequency.SetScale(0.02f, 0.1f);
  inertia.SetScale(0.02f, 0.02f);
}

// The swarm's six values stand before the base record, in the same order as the list in Write.
bool ZQK_PSGeometry_Swarm::Read(VQ_Archive& ar, int32_t) {
  count.SetValue(ReadU32(ar));
  speed.SetValue(ReadU32(ar));
  changeFrequency.SetValue(ReadU32(ar));
  inertia.SetValue(ReadU32(ar));
  width.SetValue(ReadU32(ar));
  height.SetValue(ReadU32(ar));
  return ReadBaseRecord(ar, *this);
}

bool ZQK_PSGeometry_Swarm::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSGeometry_Swarm", 1);
  for (const unsigned int v : {count.value, speed.value, changeFrequency.value, inertia.value,
                               width.value, height.value})
    ar->Write(static_cast<uint32_t>(v));
  return WriteBase(ar);
}

void ZQK_PSGeometry_Swarm::SpawnFrom(const ZQK_PtclHandle& parent, ZQK_PtclList& out) {
  // The cap keeps the cast to int from going negative: a count of 3000000000 becomes 2147483647
  // before TreeRoom sees it.
  const int n = TreeRoom(pool, static_cast<int>(std::min<unsigned int>(count.value, 0x7FFFFFFFu)));
  const float w = static_cast<float>(width.value), h = static_cast<float>(height.value);
  for (int i = 0; i < n; ++i) {
    ZQK_PtclHandle p = NewParticle(parent);
    // An empty handle means the tree is full, so further tries are pointless; particles made so
    // far stay in `out`.
    if (!p) return;
    // Centres the box on the geometry position set by NewParticle: with a width of 200, draws of
    // 0, 0.5 and 1 shift x by -100, 0 and 100.
    p->position.x += TreeUnit() * w - w / 2.0f;
    p->position.y += TreeUnit() * h - h / 2.0f;
    p->Attach<PtclTr_Brownian>(this);
    out.push_back(std::move(p));
  }
}
