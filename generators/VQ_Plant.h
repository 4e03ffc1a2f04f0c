// Plant and static animation: one picture on the single quad of a single-rectangle generator.
//
// The plant hands its picture to an effect that sways it (a bend that grows towards the top and
// a wave running up the stem, both sideways); the effect gets the sway clock's total as "Time",
// a frequency and the two magnitudes. Our library's 4101 is the fallback. The static animation
// plays the frames of its picture forwards or backwards on its own frame clock, tinted with
// the primary colour and faded with the timeline, through effect 116 (ours) unless the scene
// names another. Neither has particles.
//
// Without an effect both draw the quad fixed-function with the picture on stage 0. Neither
// draws into the light map: they never clear a target for Compose to draw back.
//
// Record "VQ_Plant", version 1: sway clock, frequency, wave magnitude, bend magnitude (uint32
// each), then the "VQ_SingleRectGN" record.
// Record "VQ_StaticAnimation", version 1: frame clock (uint32), reverse (int32), then the
// "VQ_SingleRectGN" record.
#pragma once

#include <cstdint>

#include "generators/base/VQ_SingleRectGN.h"
#include "scene/params/TimeParams.h"

class VQ_Plant : public VQ_SingleRectGN {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr int kPlantEffectId = 4101;

  VQ_Plant();
  VQ_Plant(const VQ_Plant& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // Advances the sway clock; nothing else moves.
  void Update(double time, VQ_ParticlesObj* object) override;
  // Technique "Main" with "Texture", "Time", "Frequency", "WMagnitude", "BMagnitude" and
  // "color" (alpha the timeline value when the fade switch is 1), then layer 0.
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  VQ_ParticleGenerator* Clone() const override { return new VQ_Plant(*this); }

  // The effect's "Time": the sway clock's total wrapped by one period of the sway
  // (2 pi / Frequency; the effect is periodic in it), so that it keeps its precision as a float
  // after weeks. Not wrapped at frequency 0.
  float EffectTime() const;

  MediaSpeedParam swayClock;          // value x 0.02
  UINTSclaleTo<float> frequency;      // value x 0.1
  UINTSclaleTo<float> waveMagnitude;  // value x 0.002
  UINTSclaleTo<float> bendMagnitude;  // value x 0.002

 protected:
  int LibraryEffectId() const override { return kPlantEffectId; }
};

class VQ_StaticAnimation : public VQ_SingleRectGN {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr int kStaticEffectId = 116;

  // The effect link is our library's 116 until a record replaces it.
  VQ_StaticAnimation();
  VQ_StaticAnimation(const VQ_StaticAnimation& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // Advances the frame clock, then steps texture set 0 by its delays with the clock's total:
  // forwards, or backwards when reverse is set.
  void Update(double time, VQ_ParticlesObj* object) override;
  // Technique "Blend_Normal" with "Texture" and "Color" (the primary colour, alpha x the
  // timeline value), then layer 0.
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  VQ_ParticleGenerator* Clone() const override { return new VQ_StaticAnimation(*this); }

  MediaSpeedParam frameClock;  // value x 0.01
  MediaParamT<int> reverse;

 protected:
  int LibraryEffectId() const override { return kStaticEffectId; }
};
