// Fog, bokeh lights, smoke 3 and shimmer: the fog's scales and the records.
#include "particle_effects/SprayEffects.h"

#include "particles/system/RecordFields.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

VQ_PtclFog::VQ_PtclFog() {
  appearance.spinClock.SetScale(0.0005f, appearance.spinClock.offset);
  speed.SetScale(0.01f, speed.offset);
  rate.rate.SetScale(0.01f, rate.rate.offset);
}

bool VQ_PtclFog::Read(VQ_Archive& ar, int32_t) {
  spare.Assign(ReadU32(ar));
  return ReadEmbedded(ar);
}

bool VQ_PtclFog::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(spare.value));
  return WriteSprayPtclSys(ar, *this);
}

bool VQ_BokehLights::Read(VQ_Archive& ar, int32_t) {
  spare.Assign(ReadI32(ar));
  return ReadEmbedded(ar);
}

bool VQ_BokehLights::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<int32_t>(spare.value));
  return WriteSprayPtclSys(ar, *this);
}

bool VQ_PtclSmoke3::Read(VQ_Archive& ar, int32_t) {
  spare.Assign(ReadU32(ar));
  return ReadEmbedded(ar);
}

bool VQ_PtclSmoke3::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(spare.value));
  return WriteSprayPtclSys(ar, *this);
}

bool VQ_Shimmer::Read(VQ_Archive& ar, int32_t) { return ReadEmbedded(ar); }

bool VQ_Shimmer::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  return WriteSprayPtclSys(ar, *this);
}
