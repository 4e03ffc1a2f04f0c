// Sparkles: pulsing glints drifting in every direction; a glint grows with its phase.
//
// Record "VQ_SparkleConstructor", version 1: no fields, then the "VQ_BaseSpriteProp" record.
// The reader presets timing flags bit 0 before the base record, whose timing holder then
// overwrites it (stored scenes expect that order).
#pragma once

#include <cstdint>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_SparkleConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  // View flag byte 1.
  VQ_SparkleConstructor();
  VQ_SparkleConstructor(const VQ_SparkleConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_SparkleConstructor(*this); }
  void InitSprite(VQ_Sprite& sprite) override;
  void UpdateSprite(VQ_Sprite& sprite) override;
};
