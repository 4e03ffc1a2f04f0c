// The explosion: one sprite at the object's position, drawn through an effect that looks a
// colour gradient up by a scrolling noise. Its look follows the object's timeline: the sprite
// grows from a quarter of its size while the timeline fades in (and the effect is told how far
// the fade-in is, "phase_1st"), stands at full size while on, and burns out while it fades out
// ("phase_3rd"); while off it has no size and its noise and clock start again.
//
// The noise is read at two positions, the previous and the current shift, cross-faded over each
// second of view time; a new shift comes with every new second. Both drift against the drift
// direction at the pace of the explosion's own clock. With "random shifts" 0 the shifts are the
// pairs of the seed's sequence, the same on every run: they come from a stream of the
// explosion's own, restarted from the seed whenever the period count is 1 (a new object, a
// slide restart, the off state), so the process stream every other object draws from is never
// touched or replayed. With "random shifts" non-zero each shift is a fresh draw of the process
// stream.
//
// Record "VQ_ExplosionConstructor", version 3 (2 reads alike): noise 1, 2, 3, drift direction,
// own speed (uint32 each), versions 0-1 a legacy timing block (fade-in, on, fade-out, off part
// 1, off part 2: uint32 milliseconds), seed (uint32), random shifts (int32), second colour
// (int32 COLORREF), then the "VQ_StatBaseFXCtrl" record. The legacy timing becomes a random
// timeline after the whole record. The writer writes version 3.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "base/Random.h"
#include "scene/params/ColorParams.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/TimeParams.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "sprites/fx/VQ_BaseFXCtrl.h"

class VQ_ExplosionConstructor : public VQ_StatBaseFXCtrl {
 public:
  static constexpr char16_t kName[] = u"VQ_ExplosionConstructor";
  static constexpr int32_t kVersion = 3;
  // Our library's explosion effect, for scenes whose effect cannot run here.
  static constexpr int kExplosionEffectId = 5101;

  // Noise 21, 15, 42, direction 0, own speed 50 (0.25), seed 0, size 250, view speed 100.
  VQ_ExplosionConstructor();
  // Every member, the textures with a new reference, the shifts, period count and own stream.
  VQ_ExplosionConstructor(const VQ_ExplosionConstructor&) = default;
  ~VQ_ExplosionConstructor() override = default;

  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_ExplosionConstructor(*this); }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  int FallbackEffectId() const override { return kExplosionEffectId; }
  // Slide restart: shifts (0, 0), period count 1, the own clock 0. The view clock and the
  // last period keep running.
  void Reset() override;
  // The own clock's step on the view total, then the sprite by the timeline's state.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // The effect, the gradient (the image link's current frame) and the noise (the overlay
  // link's), then the first shift.
  void CreateDeviceObjects() override;
  // Sets "Main" and every value of the effect for this frame; false (nothing drawn) without an
  // effect.
  bool PrepareDraw(VQ_2D_Light* target, ParticleGeomArray& geometry) override;

  // The next current shift: a fresh pair of the process stream with random shifts non-zero,
  // else the period count-th pair of the seed's sequence (and the count moves on).
  void NextShift();
  // The drift of both noise positions, -(direction) x own total, each part wrapped to [0, 1).
  base::Vec2 Drift() const;

  UINTSclaleTo<float> noise1;  // 1 - value / 100
  UINTSclaleTo<float> noise2;  // value / 100
  UINTSclaleTo<float> noise3;  // value / 100
  MediaDirection driftDirection;
  MediaSpeedParam ownSpeed;  // value x 0.005; its words are the own clock
  MediaParamT<unsigned int> seed{0u};
  MediaParamT<int> randomShifts{0};
  SmartCOLORREF secondColour{0u};
  VQ_Texture gradientTexture;
  VQ_Texture noiseTexture;
  base::Vec2 previousShift{0.0f, 0.0f};
  base::Vec2 currentShift{0.0f, 0.0f};
  double lastPeriod = 0.0;  // the whole view second of the last new shift
  int32_t periodCount = 1;
  base::LcgStream shiftStream;
};
