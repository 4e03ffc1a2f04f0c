// Fog: slowly turning puffs that drift and bounce at the view's edges.
//
// Record "VQ_FogConstructor", version 1: max speed x, max speed y (float32), then the
// "VQ_BaseSpriteProp" record.
//
// Kept as stored scenes expect: a puff turns by its step rotation once per update, not per
// second. After each turn both axes are scaled back to unit length, so float rounding does not
// grow or shrink a puff over a long run.
#pragma once

#include <cstdint>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_FogConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  // Top speeds (40, 40), phase 0.2..1, transparency 50, timing flags bit 0, fade mode 1.
  VQ_FogConstructor();
  VQ_FogConstructor(const VQ_FogConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_FogConstructor(*this); }
  // A random place, velocity (x first) and phase, a turn of at most 0.004 rad per update.
  void InitSprite(VQ_Sprite& sprite) override;
  // Drifts, pulses (no respawn), bounces at the edges and turns.
  void UpdateSprite(VQ_Sprite& sprite) override;

  float maxSpeedX = 40.0f;
  float maxSpeedY = 40.0f;
};
