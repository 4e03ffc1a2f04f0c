// Fish and the effects built on them: swimmers that change course now and then, mirrored to
// face their motion; ghosts (fish that fade with their timeline and reappear elsewhere each
// time it leaves "off") and birds (fish that never slow below 70 % of their top speeds).
//
// Records: "VQ_FishConstructor" v1 (max speed x, max speed y as float32, then the
// "VQ_BaseSpriteProp" record); "VQ_GhostConstructor" v2 and "VQ_BirdConstructor" v1 (no fields,
// then the "VQ_FishConstructor" record). A version-1 ghost gets a random timeline (ranges
// [0, 0], fades 1.5 s) in place of the stored one.
//
// Kept as stored scenes expect: fish bounce at the top and bottom as soon as they touch but
// turn only after leaving wholly sideways; ghosts are faded twice (phase = timeline value,
// then the vertex colour's fade).
#pragma once

#include <cstdint>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_FishConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_FishConstructor() = default;
  VQ_FishConstructor(const VQ_FishConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_FishConstructor(*this); }
  bool IsExportFrameFull(int& count) override;
  // A random velocity within the top speeds (x first), a random place in the view, the shape.
  void InitSprite(VQ_Sprite& sprite) override;
  // Moves, turns at the view edges, and once a second of last time may change course.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // Half sizes from size x scale x 0.5 and the aspect, the colour, mirrored when vx < 0.
  void ShapeSprite(VQ_Sprite& sprite);

  float maxSpeedX = 80.0f;
  float maxSpeedY = 50.0f;

 protected:
  // The fish's own hooks, called by the subclasses whatever they override.
  void FishInit(VQ_Sprite& sprite);
  void FishUpdate(VQ_Sprite& sprite);
};

class VQ_GhostConstructor : public VQ_FishConstructor {
 public:
  static constexpr int32_t kVersion = 2;

  // Top speeds (50, 50), phase speed 0.66, transparency 50, scale 1..1, timing flags bit 0,
  // fade mode 1.
  VQ_GhostConstructor();
  VQ_GhostConstructor(const VQ_GhostConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_GhostConstructor(*this); }
  // The fish's, then a random phase.
  void InitSprite(VQ_Sprite& sprite) override;
  // The fish's; placed anew when the timeline leaves "off"; phase = the timeline value.
  void UpdateSprite(VQ_Sprite& sprite) override;

  uint8_t wasOff = 0;  // run-time: the timeline was off at some sprite's last update
};

class VQ_BirdConstructor : public VQ_FishConstructor {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_BirdConstructor();
  VQ_BirdConstructor(const VQ_BirdConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_BirdConstructor(*this); }
  // The fish's, then speeds below 70 % of the top speeds raised into [70 %, 100 %].
  void UpdateSprite(VQ_Sprite& sprite) override;
};
