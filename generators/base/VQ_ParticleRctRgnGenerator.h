// A textured generator whose particles appear inside a rectangular region (corner 0 the
// minimum, corner 3 the maximum). A new object (keep-id flag clear) gets the current scene's
// whole area at each attachment; an object read from a scene keeps its stored region.
//
// Record "VQ_ParticleRctRgnGenerator", version 1: the region (12 float32: corners 0 to 3, x, y,
// z each), then the "VQ_TexParticleGenerator" record. Some subclasses store the region without
// this record's head (ReadRegionBody / WriteRegionBody).
#pragma once

#include "generators/base/VQ_TexParticleGenerator.h"
#include "scene/params/GeometryParams.h"

class VQ_ParticleRctRgnGenerator : public VQ_TexParticleGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_ParticleRctRgnGenerator() = default;
  VQ_ParticleRctRgnGenerator(const VQ_ParticleRctRgnGenerator& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The region and then the textured record, without this class's name and version.
  bool WriteRegionBody(VQ_Archive& ar);
  bool ReadRegionBody(VQ_Archive& ar);
  // The textured attach; then, for a new object, the region becomes the current scene's area.
  void AttachRenderObject(VQ_ParticlesObj* object) override;

  MediaQuad region;
};
