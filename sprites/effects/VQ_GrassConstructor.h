// Grass: blades rooted on the view's bottom edge, swaying in a wave across the scene.
//
// Record "VQ_GrassConstructor", version 1: sway amplitude (float32, degrees), then the
// "VQ_BaseSpriteProp" record. The reader presets timing flags bit 0 and fade mode 2 before the
// base record, whose timing holder then overwrites them (stored scenes were made that way).
//
// A sprite keeps its sway phase in velocity y and its root x in velocity z. The sway's sine
// takes its argument in double: the view total grows without bound.
#pragma once

#include <cstdint>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_GrassConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_GrassConstructor() = default;
  VQ_GrassConstructor(const VQ_GrassConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_GrassConstructor(*this); }
  // A blade at a random x on the bottom edge, a random sway phase, mirrored at random.
  void InitSprite(VQ_Sprite& sprite) override;
  // Leans the blade by sin(t + phase + 2 pi x / W) x amplitude degrees about its root.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // The timeline fades the alpha only in fade mode 1.
  uint32_t FadeColour(uint32_t argb) override;

  float swayAmplitude = 3.0f;  // degrees
};

// The x of a second axis leaning by s x amplitude degrees from the upright:
// 1 / tan(180 - (s x amplitude + 90) degrees), flat leans kept finite.
float SwayLean(double s, float amplitude);
