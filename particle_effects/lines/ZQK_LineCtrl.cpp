// The path lines' base: record, attach, render and the strip builder.
#include "particle_effects/lines/ZQK_LineCtrl.h"

#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/paths/ZQK_PathCursor.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

// Samples an editable path into points and builds a textured strip between two distances along it,
// with one head particle placed where the strip ends. AttachMech has to run first: it fills the
// samples, prepares both layers and creates the head, while BuildStrip returns at once when there
// is no mech. Update only moves the clock and the appearance on, so the strip changes solely
// through BuildStrip. The records nest, static fields first, then the line's, then the particle
// system's, and reading must follow that order.
bool IPR_HeadAge::Step(float step, ZQK_Particle& p) {
  p.values[0] += step;
  return true;
}

// ---- ZQK_LineCtrl ----

int ZQK_LineCtrl::DrawsToLightMap() const {
  return LineLightMapCount(lineAppearance, showParticles.value, appearance);
}

void ZQK_LineCtrl::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  // The samples are a snapshot: after a later change to the path or to reverse, they stay old
  // until ResampleLine runs again.
  ResampleLine();
}

void ZQK_LineCtrl::Render(VQ_2D_Light* target, int* lightMapCounter) {
  RenderLine(lineAppearance, surface, showParticles.value, appearance, mech, 0, 1, target,
             lightMapCounter);
}

void ZQK_LineCtrl::ResampleLine() { path.Sample(samples, kStepsPerSegment, reverse); }

bool ZQK_LineCtrl::ReadLine(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  return ReadLineBody(ar, version);
}

bool ZQK_LineCtrl::ReadLineBody(VQ_Archive& ar, int32_t version) {
  ReadBSplinePntVector(ar, path.points);
  showParticles.Assign(ReadI32(ar));
  ReadLineAppearance(ar, lineAppearance);
  float side = 0.0f, forward = 0.0f;
  ar->Read(side);
  ar->Read(forward);
  headSide.Assign(side);
  headForward.Assign(forward);
  // The old int must still be consumed, or everything after it would be read from the wrong
  // offset.
  if (version < 2) ReadI32(ar);
  const bool ok = ReadParticleSystemCtrl(ar, *this);
  // Waits for the particle-system record, so that both appearances are filled before they trade
  // places. It runs even when that read fails.
  if (version < 2) ExchangeAppearances(lineAppearance, appearance);
  return ok;
}

bool ZQK_LineCtrl::WriteLine(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_LineCtrl", kLineRecordVersion);
  WriteBSplinePntVector(ar, path.points);
  ar->Write(int32_t{showParticles.value});
  WriteLineAppearance(ar, lineAppearance);
  ar->Write(headSide.value);
  ar->Write(headForward.value);
  return WriteParticleSystemCtrl(ar, *this);
}

// ---- ZQK_StaticLineCtrl ----

ZQK_StaticLineCtrl::ZQK_StaticLineCtrl()
    : heads(ZQK_PoolAllocator<ZQK_ParticleHandle>(pool.Get())) {}

ZQK_StaticLineCtrl::ZQK_StaticLineCtrl(const ZQK_StaticLineCtrl& other)
    : ZQK_LineCtrl(other),
      width(other.width),
      opacityEnvelope(other.opacityEnvelope),
      heads(other.heads) {}

ZQK_StaticLineCtrl::~ZQK_StaticLineCtrl() { heads.clear(); }

void ZQK_StaticLineCtrl::AttachMech(ZQK_ParticleSystemMech* render) {
  // Set before LoadTextures and PrepareLineLayer, so the flag is in place when they run.
  lineAppearance.flags |= ZQK_ParticleAppearance::kScaledTextures;
  ZQK_LineCtrl::AttachMech(render);
  lineAppearance.LoadTextures();
  PrepareLineLayer(lineAppearance, surface);
  render->SetLayerCount(2);
  // Attaching again must not add a second head, so the list starts empty. If AddParticle leaves an
  // empty handle, it is removed and Head() gives null.
  heads.clear();
  AddParticle(heads, {500.0f, 500.0f, 0.0f});
  if (!heads.empty() && !heads.back()) heads.pop_back();
}

void ZQK_StaticLineCtrl::Update(double time) {
  speed.AdvanceClock(time);
  appearance.Tick(time);
}

// The distance is ignored here, as in GetOpacityAt: these base versions give a uniform strip and
// leave both envelopes unused.
float ZQK_StaticLineCtrl::GetWidthAt(float) const { return width.width.result; }

float ZQK_StaticLineCtrl::GetOpacityAt(float) const {
  return static_cast<float>(appearance.colors.opacity.result);
}

void ZQK_StaticLineCtrl::RestartHead(float lifetime) {
  ZQK_Particle* head = Head();
  if (head == nullptr) return;
  // Routines of the previous run must go first, or they would keep stepping the head beside the
  // new age routine.
  head->routines.Clear();
  appearance.InitParticle(
      *head, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_HeadAge>(pool.Get(), lifetime));
  head->values[0] = 0.0f;
}

// Width, opacity and texture are taken by the distance still left to the strip's end, not by the
// distance from a. With a = 100 and b = 160 the first point uses 60 and the last one 0.
void ZQK_StaticLineCtrl::BuildStrip(float a, float b) {
  if (mech == nullptr) return;
  ZQK_PathCursor cursor(&samples);
  const float len = b - a;
  const float T = StripTextureLength(lineAppearance, width.width);
  base::Vec3 p, d;
  cursor.MoveBy(a, p, d);
  d = base::Vec3Normalize(d);

  ZQK_StripPoint previous;
  previous.position = p;
  previous.direction = d;
  // The first point has no quad before it to supply its edges, so they are set by hand.
  SetEdges(previous, GetWidthAt(len) * 0.5f);
  previous.v = StripFraction(len, T);
  StripColor(lineAppearance, GetOpacityAt(len), previous.color);

  const int q = cursor.SegmentsAhead(len);
  DX_V::PCT* quad = LockStrip(*mech, 0, q, lineAppearance);
  // With no segment ahead the head is neither stepped nor moved.
  if (q < 1) return;

  base::Vec3 end = p, endDirection = d;
  float remaining = len;
  int written = 0;
  // The second condition keeps the writes inside the q locked quads, whatever rounding leaves in
  // remaining.
  while (remaining > 0.0f && written < q) {
    ZQK_StripPoint current;
    cursor.Step(remaining, current.position, current.direction);
    current.v = StripFraction(remaining, T);
    StripColor(lineAppearance, GetOpacityAt(remaining), current.color);
    // Without a buffer the walk still goes on, because the head needs the end point and direction.
    if (quad != nullptr) WriteMitredQuad(quad + 4 * written, previous, GetWidthAt(remaining), current);
    end = current.position;
    endDirection = current.direction;
    previous = current;
    ++written;
  }
  if (quad != nullptr) mech->UnlockLayer(0);
  mech->SetQuadCount(0, quad != nullptr ? written : 0);

  // Stepped before it is placed, so that its own motion cannot shift it off the strip's end.
  StepParticles(heads, Step());
  if (ZQK_Particle* head = Head()) {
    // The direction turned by 90 degrees in the plane: for direction (1, 0), side 5 and forward 10
    // move the head by (10, 5).
    const base::Vec3 n{-endDirection.y, endDirection.x, 0.0f};
    head->position = end + n * headSide.value + endDirection * headForward.value;
    head->velocity = endDirection;
  }
  appearance.WriteVertices(heads, *mech, appearance.size.value, 1);
}

bool ZQK_StaticLineCtrl::ReadStatic(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  width.width.SetValue(ReadU32(ar));
  ReadTaperParams(ar, width.envelope);
  ReadTaperParams(ar, opacityEnvelope);
  return ReadLine(ar);
}

bool ZQK_StaticLineCtrl::WriteStatic(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_StaticLineCtrl", kStaticRecordVersion);
  ar->Write(static_cast<uint32_t>(width.width.value));
  WriteTaperParams(ar, width.envelope);
  WriteTaperParams(ar, opacityEnvelope);
  return WriteLine(ar);
}

bool ZQK_StaticLineCtrl::Write(VQ_Archive& ar) { return WriteStatic(ar); }
