// A textured generator placed at a centre point. A new object (its keep-id flag clear) is
// centred on the screen at its first attachment; an object read from a scene keeps its stored
// centre.
//
// Record "VQ_StaticGenerator", version 1: centre x, y, z (float32), then the
// "VQ_TexParticleGenerator" record.
#pragma once

#include "generators/base/VQ_TexParticleGenerator.h"

class VQ_StaticGenerator : public VQ_TexParticleGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_StaticGenerator() = default;
  VQ_StaticGenerator(const VQ_StaticGenerator& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The textured attach; then, for a new object, the centre becomes the screen's centre (set
  // with notification when it differs) and the keep-id flag is set.
  void AttachRenderObject(VQ_ParticlesObj* object) override;

  MediaParamT<base::Vec3> centre;
};
