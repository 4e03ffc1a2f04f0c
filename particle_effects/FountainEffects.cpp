// Fire, smoke, water jet, light beams and fire stream: their set-ups and records.
#include "particle_effects/FountainEffects.h"

#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

// ---- fire ----

void VQ_PtclFire::InitParticle(ZQK_Particle& p) {
  ZQK_FontainPtclSys::InitParticle(p);
  p.constantForce = ScreenDirection() * appearance.gravity.result;
}

bool VQ_PtclFire::Read(VQ_Archive& ar, int32_t) {
  spare0.Assign(ReadI32(ar));
  spare1.Assign(ReadU32(ar));
  spare2.Assign(ReadU32(ar));
  spare3.Assign(ReadU32(ar));
  return ReadEmbedded(ar);
}

bool VQ_PtclFire::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<int32_t>(spare0.value));
  ar->Write(static_cast<uint32_t>(spare1.value));
  ar->Write(static_cast<uint32_t>(spare2.value));
  ar->Write(static_cast<uint32_t>(spare3.value));
  return WriteFontainPtclSys(ar, *this);
}

// ---- smoke ----

VQ_PtclSmoke::VQ_PtclSmoke() { wind.SetScale(10.0f, -500.0f); }

void VQ_PtclSmoke::InitParticle(ZQK_Particle& p) {
  p.Attach<IPR_Wind>(false, wind.result, 0.0f, 0.0f, appearance.airResistance.result);
  appearance.flags &= ~ZQK_ParticleAppearance::kForces;
  ZQK_FontainPtclSys::InitParticle(p);
}

bool VQ_PtclSmoke::Read(VQ_Archive& ar, int32_t) {
  spare.Assign(ReadU32(ar));
  wind.SetValue(ReadU32(ar));
  return ReadEmbedded(ar);
}

bool VQ_PtclSmoke::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(spare.value));
  ar->Write(static_cast<uint32_t>(wind.value));
  return WriteFontainPtclSys(ar, *this);
}

// ---- water jet, light beams, fire stream ----

bool VQ_WaterJet::Read(VQ_Archive& ar, int32_t) { return ReadEmbedded(ar); }

bool VQ_WaterJet::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  return WriteFontainPtclSys(ar, *this);
}

bool VQ_LightBeams::Read(VQ_Archive& ar, int32_t) { return ReadEmbedded(ar); }

bool VQ_LightBeams::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  return WriteFontainPtclSys(ar, *this);
}

bool VQ_PtclFireStream::Read(VQ_Archive& ar, int32_t) {
  spare.Assign(ReadU32(ar));
  return ReadEmbedded(ar);
}

bool VQ_PtclFireStream::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(spare.value));
  return WriteFontainPtclSys(ar, *this);
}
