// The straight and waving lines.
#include "particle_effects/lines/ZQK_WavingLine.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

namespace {

// Draws a strip from a start to an end point that swings sideways with the clock, held at the
// start and free at the end, with one undying head particle riding its tip. Each Update rebuilds
// the strip from the total time, which also places the head, then steps the head, adds its offsets
// and writes its vertices. The strip relies on the axis, length and normal that UpdateAxis caches,
// so AttachMech has to run before the first frame.
base::Vec3 ReadVec3(VQ_Archive& ar) {
  base::Vec3 v;
  ar->Read(v.x);
  ar->Read(v.y);
  ar->Read(v.z);
  return v;
}

void WriteVec3(VQ_Archive& ar, const base::Vec3& v) {
  ar->Write(v.x);
  ar->Write(v.y);
  ar->Write(v.z);
}

}  // namespace

// ---- VQ_StraightLine ----

bool VQ_StraightLine::ReadStraight(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  start.Assign(ReadVec3(ar));
  end.Assign(ReadVec3(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

bool VQ_StraightLine::WriteStraight(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StraightLine", kStraightRecordVersion);
  WriteVec3(ar, start.value);
  WriteVec3(ar, end.value);
  return WriteParticleSystemCtrl(ar, *this);
}

// ---- ZQK_WavingLine ----

ZQK_WavingLine::ZQK_WavingLine() { secondWave.SetScale(0.01f, 0.0f); }

int ZQK_WavingLine::DrawsToLightMap() const {
  return LineLightMapCount(lineAppearance, showParticles.value, appearance);
}

void ZQK_WavingLine::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(2);
  lineAppearance.LoadTextures();
  PrepareLineLayer(lineAppearance, surface);
  // Nothing else here refreshes the cached axis, so a new start or end point takes full effect
  // only after another UpdateAxis.
  UpdateAxis();
  EnsureHead();
}

void ZQK_WavingLine::Reset() {
  ZQK_ParticleSystemCtrl::Reset();
  // The base's reset may leave the list empty, and this line depends on having its head.
  EnsureHead();
}

void ZQK_WavingLine::EnsureHead() {
  // Makes repeated calls harmless: the head is created only when the list is empty.
  if (!particles.empty()) return;
  ZQK_ParticleHandle& head = AddParticle(particles, end.value);
  if (!head) {
    // The empty handle is removed, so that the next Update finds an empty list and tries again.
    particles.clear();
    return;
  }
  appearance.InitParticle(*head, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(
                                     pool.Get(), std::numeric_limits<float>::infinity()));
}

void ZQK_WavingLine::UpdateAxis() {
  const base::Vec3 D = end.value - start.value;
  axisLength = base::Vec3Length(D);
  // Equal points keep the zero vector instead of dividing by 0; WriteStrip then draws no quads.
  axis = axisLength > 0.0f ? D * (1.0f / axisLength) : D;
  normal = {-axis.y, axis.x, 0.0f};
}

// F is the main swing, 0 at the start and largest at the end; G adds a second bend at 1.7 times
// the pace. With amplitude 40 and k = 0.5, the end lies at -20 for T = 0. Both terms vanish at i =
// 0, which pins the start.
base::Vec3 ZQK_WavingLine::PointAt(int i, double T) const {
  constexpr double pi = std::numbers::pi;
  const double g = static_cast<double>(i) / kSampleCount;
  const double A = amplitude.value, k = secondWave.result;
  const double F = std::sin(g * pi / 2) * A * std::sin(T);
  const double G = 0.5 * (std::cos(g * pi) - std::cos(2 * pi * g)) * A * k * std::cos(1.7 * T);
  return start.value + axis * (axisLength * static_cast<float>(g)) +
         normal * static_cast<float>(G + F);
}

// The derivative of PointAt by g, normalised. The two formulas must be changed together, or the
// edges and the head would no longer follow the curve.
base::Vec3 ZQK_WavingLine::TangentAt(int i, double T) const {
  constexpr double pi = std::numbers::pi;
  const double g = static_cast<double>(i) / kSampleCount;
  const double A = amplitude.value, k = secondWave.result;
  const double across = A * (pi / 2) * std::cos(g * pi / 2) * std::sin(T) -
                        (pi * std::sin(g * pi) - 2 * pi * std::sin(2 * pi * g)) * 0.5 * A * k *
                            std::cos(1.7 * T);
  return base::Vec3Normalize(axis * axisLength + normal * static_cast<float>(across));
}

void ZQK_WavingLine::WriteStrip(ZQK_Particle* head) {
  const int N = axisLength > 0.0f ? kSampleCount : 0;
  DX_V::PCT* quads = LockStrip(*mech, 0, N, lineAppearance);
  if (N == 0) {
    // A line without length has no tangent to follow, so the head just sits on the end point.
    if (head != nullptr) head->position = end.value;
    return;
  }
  const double T = speed.total;
  const float Ls = axisLength;
  const float Tl = StripTextureLength(lineAppearance, width.width);
  const auto opacity = static_cast<float>(lineAppearance.colors.opacity.result);
  const ZQK_TaperParams& fade = lineAppearance.opacityEnvelope;

  ZQK_StripPoint previous;
  previous.position = PointAt(0, T);
  previous.direction = TangentAt(0, T);
  SetEdges(previous, width.At(0.0f) * 0.5f);
  StripColor(lineAppearance, TaperEnvelope(fade, 0.0f) * opacity, previous.color);
  // S adds up the length along the curve. A bent curve is longer than the straight line, and
  // stopping at Ls keeps the strip's length constant while it swings.
  float S = 0.0f;
  int written = 0;
  for (int i = 0; i < N; ++i) {
    const base::Vec3 tangent = TangentAt(i, T);
    if (head != nullptr) head->velocity = tangent;
    ZQK_StripPoint current;
    current.position = PointAt(i + 1, T);
    current.direction = tangent;
    S += base::Vec3Length(previous.position - current.position);
    const bool cut = S > Ls;
    float u = S / Ls;
    if (cut) {
      // Pulls the last point back by the excess: with Ls = 100 and S = 103 it moves 3 units back,
      // u becomes 1 and the loop ends.
      current.position -= current.direction * (S - Ls);
      u = 1.0f;
    }
    current.v = StripFraction(cut ? Ls : S, Tl);
    StripColor(lineAppearance, TaperEnvelope(fade, u) * opacity, current.color);
    // The loop runs on even without a buffer, because it also places the head.
    if (quads != nullptr) WriteMitredQuad(quads + 4 * i, previous, width.At(u), current);
    written = i + 1;
    if (head != nullptr) head->position = current.position;
    if (cut) break;
    previous = current;
  }
  if (quads != nullptr) mech->UnlockLayer(0);
  mech->SetQuadCount(0, quads != nullptr ? written : 0);
}

void ZQK_WavingLine::Update(double time) {
  // Time advances even without a mech, so the swing is at the right phase once one is attached.
  speed.AdvanceClock(time);
  if (mech == nullptr) return;
  EnsureHead();
  // Has to come before Simulate, as it gives the head its position and velocity for this frame.
  WriteStrip(Head());
  appearance.Tick(time);
  Simulate(speed.step);
  if (ZQK_Particle* head = Head()) {
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    // Set after Simulate so that the step cannot overwrite it. A base angle of 90 turns the head
    // by -pi/2.
    head->matrix = base::MatrixRotationZ(-static_cast<float>(appearance.baseAngle.value) * kDegrees);
    head->values[3] = appearance.spinDirection.value != 0 ? -1.0f : 1.0f;
    const base::Vec3 v = head->velocity;
    const base::Vec3 n{-v.y, v.x, 0.0f};
    // Adding to the position does not build up over the frames, because WriteStrip puts the head
    // back on the strip's end each time.
    head->position += n * headSide.value + v * headForward.value;
  }
  appearance.WriteVertices(particles, *mech, appearance.size.value, 1);
}

void ZQK_WavingLine::Render(VQ_2D_Light* target, int* lightMapCounter) {
  RenderLine(lineAppearance, surface, showParticles.value, appearance, mech, 0, 1, target,
             lightMapCounter);
}

bool ZQK_WavingLine::Read(VQ_Archive& ar, int32_t) {
  width.width.SetValue(ReadU32(ar));
  ReadTaperParams(ar, width.envelope);
  ReadLineAppearance(ar, lineAppearance);
  amplitude.Assign(ReadU32(ar));
  secondWave.SetValue(ReadU32(ar));
  showParticles.Assign(ReadI32(ar));
  float side = 0.0f, forward = 0.0f;
  ar->Read(side);
  ar->Read(forward);
  headSide.Assign(side);
  headForward.Assign(forward);
  // The end points are in this nested record, so they arrive last. The axis is not recomputed here
  // but at attach.
  return ReadStraight(ar);
}

bool ZQK_WavingLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(width.width.value));
  WriteTaperParams(ar, width.envelope);
  WriteLineAppearance(ar, lineAppearance);
  ar->Write(static_cast<uint32_t>(amplitude.value));
  // Stored unscaled: 50 stays 50 in the record and becomes 0.5 through the 0.01 scale when read.
  ar->Write(static_cast<uint32_t>(secondWave.value));
  ar->Write(int32_t{showParticles.value});
  ar->Write(headSide.value);
  ar->Write(headForward.value);
  return WriteStraight(ar);
}
