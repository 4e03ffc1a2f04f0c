// Falling stars: stars born at random points of a rectangular region, each fading in, drifting
// in one direction while it spins, holding and fading out, optionally leaving trails (the
// generator's trail emission). Stars, trails and a larger glow for each are drawn into the two
// masks of our effect 4071 (see MaskPass.h) with four pictures: star, trail, star glow, trail
// glow.
//
// Stars are counted at random around the rate: k = trunc(rate x time since the last birth),
// then between 0 and 2k stars (k on average). Stars sit in the stored list (a scene object
// keeps none), trails in the active list.
//
// Record "VQ_FallingStars", version 1: drift speed, star rate, direction (degrees), star size,
// glow size, show time, fade-in time, fade-out time (uint32 each; times in hundredths), then the
// region and the "VQ_TexParticleGenerator" record without the region's own head.
#pragma once

#include <cstdint>

#include "generators/base/VQ_ParticleRctRgnGenerator.h"

class VQ_FallingStars : public VQ_ParticleRctRgnGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_FallingStars();
  VQ_FallingStars(const VQ_FallingStars& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  void SpawnInstance() override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  // The base step, then EmitStars and LayOutStars.
  void Update(double time, VQ_ParticlesObj* object) override;
  // The region attach, the target, no stars, four layers.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_FallingStars(*this); }

  // Trails, then the stars born since the last birth (at clock time `total`).
  void EmitStars(double total);
  // Stars into layers 0 (turned) and 2 (glows), trails into layers 1 and 3.
  void LayOutStars(VQ_ParticlesObj* object);

  UINTSclaleTo<float> driftSpeed;  // value x 8 units per second
  PerSecondCounter starRate;       // value x 0.02 stars per second
  MediaDirection direction;
  MediaParamT<unsigned int> starSize;
  UINTSclaleTo<float> glowSize;  // value x 0.04 + 1
  TimeParam showTime;
  TimeParam fadeInTime;
  TimeParam fadeOutTime;
  double lastBirth = 0;  // clock time of the last star birth

 protected:
  int LibraryEffectId() const override;
};
