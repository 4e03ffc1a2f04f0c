// The region generator base (see VQ_ParticleRctRgnGenerator.h).
#include "generators/base/VQ_ParticleRctRgnGenerator.h"

#include "scene/params/ParamRecords.h"
#include "scene/resources/VQ_DocResManager.h"

bool VQ_ParticleRctRgnGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_ParticleRctRgnGenerator", kVersion);
  return WriteRegionBody(ar);
}

bool VQ_ParticleRctRgnGenerator::Read(VQ_Archive& ar, int32_t) { return ReadRegionBody(ar); }

bool VQ_ParticleRctRgnGenerator::WriteRegionBody(VQ_Archive& ar) {
  WriteMediaQuad(ar, region);
  return VQ_TexParticleGenerator::Write(ar);
}

bool VQ_ParticleRctRgnGenerator::ReadRegionBody(VQ_Archive& ar) {
  ReadMediaQuad(ar, region);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_TexParticleGenerator::Read(ar, base_version);
}

void VQ_ParticleRctRgnGenerator::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_TexParticleGenerator::AttachRenderObject(object);
  if (keepId) return;
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  const auto w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  region.SetFromSize(w, h, {w * 0.5f, h * 0.5f, 0.0f});
}
