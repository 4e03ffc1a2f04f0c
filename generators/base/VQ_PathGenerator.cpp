// The path generator base's record (see VQ_PathGenerator.h).
#include "generators/base/VQ_PathGenerator.h"

bool VQ_PathGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_PathGenerator", kVersion);
  WriteSmartPntVector(ar, path.points);
  return VQ_TexParticleGenerator::Write(ar);
}

bool VQ_PathGenerator::Read(VQ_Archive& ar, int32_t) {
  path.points.clear();
  ReadSmartPntVector(ar, path.points);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_TexParticleGenerator::Read(ar, base_version);
}
