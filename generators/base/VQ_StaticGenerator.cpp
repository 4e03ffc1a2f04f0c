// The centred generator base (see VQ_StaticGenerator.h).
#include "generators/base/VQ_StaticGenerator.h"

#include "host/render/ZQK_RenderContext.h"

bool VQ_StaticGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StaticGenerator", kVersion);
  ar->Write(centre.value.x);
  ar->Write(centre.value.y);
  ar->Write(centre.value.z);
  return VQ_TexParticleGenerator::Write(ar);
}

bool VQ_StaticGenerator::Read(VQ_Archive& ar, int32_t) {
  base::Vec3 at;
  ar->Read(at.x);
  ar->Read(at.y);
  ar->Read(at.z);
  centre.value = at;
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_TexParticleGenerator::Read(ar, base_version);
}

void VQ_StaticGenerator::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_TexParticleGenerator::AttachRenderObject(object);
  if (keepId) return;
  if (const ZQK_RenderContext* context = CurrentRenderContextSlot()) {
    centre.SetValue({context->sceneWidth * 0.5f, context->sceneHeight * 0.5f, 0.0f}, nullptr);
    keepId = true;
  }
}
