// God rays: tall shafts of light, tilted by `tilt` degrees, drifting sideways and pulsing.
//
// Record "VQ_GodRayConstructor", version 1: tilt (uint32), then the "VQ_BaseSpriteProp" record.
#pragma once

#include <cstdint>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_GodRayConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_GodRayConstructor() = default;
  VQ_GodRayConstructor(const VQ_GodRayConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_GodRayConstructor(*this); }
  // A shaft across the whole scene height at a random x, leaning by the tilt.
  void InitSprite(VQ_Sprite& sprite) override;
  // A new sideways drift (on an odd draw) at most every 0.25 s; the pulse respawns.
  void UpdateSprite(VQ_Sprite& sprite) override;

  MediaParamT<unsigned int> tilt{80};  // degrees
};
