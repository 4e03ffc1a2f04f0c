// The stream and smoke-2 systems: births along an edge, their records.
#include "particle_effects/streams/VQ_StreamPtclSys.h"

#include "particle_effects/streams/StreamCommon.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

VQ_StreamPtclSys::VQ_StreamPtclSys() {
  speed.SetScale(2.0f, 0.0f);
  spread.SetScale(0.002f, 0.0f);
}

void VQ_StreamPtclSys::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  quadsWithSteps = true;  // births only join the back
  render->SetLayerCount(1);
  if (!keepId) streams::FitToScene(area, 0.8f);
}

void VQ_StreamPtclSys::EmitParticles(float step, ZQK_Newborns&) {
  // The timeline scales time, so a value of 0.5 counts births for half the step. With n = 0 the
  // loop is skipped and the division by n is never reached.
  const int n = rate.Count(streams::TimelineValue(*this) * step, pool->Room());
  const base::Vec3 c0 = area.c0.value, c1 = area.c1.value, c2 = area.c2.value,
                   c3 = area.c3.value;
  const float s = spread.result;
  for (int i = 0; i < n; ++i) {
    const float t = streams::Unit();
    const base::Vec3 start = c2 + (c0 - c2) * t;
    // The shift goes up to s either way and is not clamped: with s = 0.2, t = 0.5 aims between 0.3
    // and 0.7, while t = 1 may aim at 1.2, past the end of the edge.
    const float e = t + (streams::Unit() * 2.0f - 1.0f) * s;
    const base::Vec3 target = c3 + (c1 - c3) * e;
    const base::Vec3 direction = base::Vec3Normalize(target - start);
    ZQK_ParticleHandle& handle = AddParticle(particles, start);
    if (!handle) break;
    ZQK_Particle& p = *handle;
    appearance.InitParticle(p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(
                                   pool.Get(), lifetime.result));
    p.Attach<IPR_Kinematic>(false);
    p.velocity = direction * speed.JitteredValue();
    // Spreads the births over the step instead of releasing them in a clump: with n = 4 and a step
    // of 0.04 they advance by 0, 0.01, 0.02 and 0.03. The velocity must already be set.
    p.Step(static_cast<float>(i) * step / static_cast<float>(n));
  }
}

bool VQ_StreamPtclSys::Read(VQ_Archive& ar, int32_t) {
  rate.rate.SetValue(ReadU32(ar));
  ReadMediaQuad(ar, area);
  lifetime.SetValue(ReadU32(ar));
  for (int pair = 0; pair < 2; ++pair) {  // stored twice; the second pair is the one kept
    speed.SetValue(ReadU32(ar));
    speed.jitter.SetValue(ReadU32(ar));
  }
  spread.SetValue(ReadU32(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

// Writes no record head, because smoke 2 has to put its own head and three values before the
// stream's.
bool VQ_StreamPtclSys::WriteStreamBody(VQ_Archive& ar) {
  ar->Write(static_cast<uint32_t>(rate.rate.value));
  WriteMediaQuad(ar, area);
  ar->Write(static_cast<uint32_t>(lifetime.value));
  for (int pair = 0; pair < 2; ++pair) {
    ar->Write(static_cast<uint32_t>(speed.value));
    ar->Write(static_cast<uint32_t>(speed.jitter.value));
  }
  ar->Write(static_cast<uint32_t>(spread.value));
  return WriteParticleSystemCtrl(ar, *this);
}

bool VQ_StreamPtclSys::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  return WriteStreamBody(ar);
}

// ---- smoke 2 ----

void VQ_PtclSmoke2::AttachMech(ZQK_ParticleSystemMech* render) {
  VQ_StreamPtclSys::AttachMech(render);
  // Must follow the stream's attach, which lays the area out. An area that is kept is not turned,
  // or each attach would reverse it again.
  if (!keepId) streams::TurnUpsideDown(area);
}

bool VQ_PtclSmoke2::Read(VQ_Archive& ar, int32_t) {
  extra1.value = ReadU32(ar);
  extra2.value = ReadU32(ar);
  extra3 = ReadI32(ar);
  zqk_string name;
  int32_t version = 0;
  // The stream's Read expects its head to be consumed already, so the nested one is read here.
  ar->ReadRecordHead(name, version);
  return VQ_StreamPtclSys::Read(ar, version);
}

bool VQ_PtclSmoke2::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<uint32_t>(extra1.value));
  ar->Write(static_cast<uint32_t>(extra2.value));
  ar->Write(extra3);
  // Plain kName would mean this class's own name, so the nested head needs the qualified
  // constants.
  ar->WriteRecordHead(VQ_StreamPtclSys::kName, VQ_StreamPtclSys::kVersion);
  return WriteStreamBody(ar);
}
