// A textured generator that keeps a path of points; what it does along them belongs to its
// subclasses.
//
// Record "VQ_PathGenerator", version 1: the path points (int32 count, then each point's
// record), then the "VQ_TexParticleGenerator" record.
#pragma once

#include "generators/base/VQ_TexParticleGenerator.h"
#include "scene/paths/SmartPath.h"

class VQ_PathGenerator : public VQ_TexParticleGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_PathGenerator() = default;
  // Copies the path (the points are shared handles) and then the base.
  VQ_PathGenerator(const VQ_PathGenerator& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  SmartPath<DX_SmartPnt> path;
};
