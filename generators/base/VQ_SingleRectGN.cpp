// The single-picture generator base (see VQ_SingleRectGN.h).
#include "generators/base/VQ_SingleRectGN.h"

#include <utility>

#include "generators/base/VQ_ParticlesObj.h"
#include "scene/params/ParamRecords.h"

bool VQ_SingleRectGN::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_SingleRectGN", kVersion);
  WriteMediaQuad(ar, rectangle);
  return VQ_StaticGenerator::Write(ar);
}

bool VQ_SingleRectGN::Read(VQ_Archive& ar, int32_t version) {
  ReadMediaQuad(ar, rectangle);
  if (version < 2) {
    float dropped = 0;
    ar->Read(dropped);
    ar->Read(dropped);
  }
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_StaticGenerator::Read(ar, base_version);
}

void VQ_SingleRectGN::AttachRenderObject(VQ_ParticlesObj* object) {
  VQ_StaticGenerator::AttachRenderObject(object);
  object->SetLayerCount(1);
  object->SetQuadCount(0, 1);
  LayOutRectangle();
}

void VQ_SingleRectGN::LayOutRectangle() {
  if (renderObject == nullptr || !renderObject->LockLayer(0)) return;
  VQ_GenQuad quad;
  QuadFromMediaQuad(quad, rectangle);
  DX_V::PCT* v = quad.v;
  if (mirrorHorizontally.value != 0) {
    std::swap(v[0].u, v[2].u);
    std::swap(v[1].u, v[3].u);
  }
  if (mirrorVertically.value != 0) {
    std::swap(v[0].v, v[3].v);
    std::swap(v[1].v, v[2].v);
  }
  quad.SetColor(GenVertexColor(primary.color.value, primary.alpha.result));
  renderObject->WriteQuad(0, 0, quad);
  renderObject->UnlockLayer(0);
}
