// Bursts and fountains: particles thrown out of a point along a direction cone.
//
// ZQK_BurstPtclSys throws `count` particles each time its timeline fades in (in proportion to the
// visibility while it fades, nothing while it fades out, a fresh burst after the timeline was
// off); ZQK_FontainPtclSys emits the same particles at an even rate thinned by the visibility.
// Each particle lives range / speed seconds, so it covers `range` pixels, and flies inside the
// cone direction -/+ spread / 2 (aim mode 0), or starts scattered in a disc of `radius` around
// the emitter and flies at a focus radius / sin(spread / 2) away along the direction (aim mode
// non-zero; spread or radius 0 gives a parallel beam). Angles grow counter-clockwise on the
// y-down screen: the direction's unit vector is used with its y negated.
//
// Records: a burst is its own fields, then the system's record (versions 0 to 4; 0 to 3 carry
// the gravity, 2 and up the aim mode and radius, 0 to 2 get fixed envelopes); a fountain is its
// rate, then a whole burst record (version 1: an old layout of its own).
#pragma once

#include <cstdint>

#include "particle_effects/BurstEmission.h"
#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/params/GeometryParams.h"

class ZQK_BurstPtclSys : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_BurstPtclSys";
  static constexpr int32_t kRecordVersion = 4;

  ZQK_BurstPtclSys();
  // Every value with its scale and offset, and the emitted counter.
  ZQK_BurstPtclSys(const ZQK_BurstPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_BurstPtclSys(*this); }
  bool Write(VQ_Archive& ar) override;
  // Clears the particles and the emitted counter; never pre-warms.
  void Reset() override;
  // Waves on, the base's loading, one layer; an object never placed moves to the screen's
  // middle.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  void EmitParticles(float step, ZQK_Newborns& born) override;
  // The set-up of every newborn: age limit, appearance, motion, direction and start point.
  virtual void InitParticle(ZQK_Particle& p);

  // The record body at `version` (above 4 reads as 4), the system's record included.
  bool Read(VQ_Archive& ar, int32_t version);

  // n births from the emitter, each set up and appended to the particles and to `born`.
  void EmitBatch(int n, ZQK_Newborns& born);
  // The emission direction as a screen vector: (cos a, -sin a, 0).
  base::Vec3 ScreenDirection() const;

  ZQK_PointImitter emitter;
  MediaParamT<unsigned int> count{0u};
  UINTSclaleTo<float> speed;  // value x 4 pixels per second
  MediaParamT<unsigned int> range{0u};
  MediaParamT<int> threeD{0};
  MediaSector direction;  // spread: the cone's whole opening angle
  MediaParamT<int> aimMode{0};
  MediaParamT<unsigned int> radius{0u};
  // Particles of the current burst, counting births dropped at the cap (run time only).
  int64_t emitted = 0;

 protected:
  // Fields 3 to 11 of the burst record (position to spread).
  void ReadMotionFields(VQ_Archive& ar, bool withCount);
  // The old records' gravity value and direction, converted into the appearance.
  void ReadOldGravity(VQ_Archive& ar);
  // The fixed envelopes of the old records.
  void ApplyOldEnvelopes();
};

bool WriteBurstPtclSys(VQ_Archive& ar, ZQK_BurstPtclSys& system);

class ZQK_FontainPtclSys : public ZQK_BurstPtclSys {
 public:
  static constexpr char16_t kName[] = u"ZQK_FontainPtclSys";
  static constexpr int32_t kRecordVersion = 2;

  ZQK_FontainPtclSys() = default;
  // The burst's copy and the counter (accumulator, rate value, scale, offset).
  ZQK_FontainPtclSys(const ZQK_FontainPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_FontainPtclSys(*this); }
  bool Write(VQ_Archive& ar) override;
  // The system's reset again: clear, or pre-warm under the continuous timeline.
  void Reset() override { ZQK_ParticleSystemCtrl::Reset(); }
  void EmitParticles(float step, ZQK_Newborns& born) override;

  // The rate, then the burst record (version 1: the old layout).
  bool Read(VQ_Archive& ar, int32_t version);

  ZQK_EvenImitter rate;  // value x 0.2 per second, value 100

 protected:
  // A fountain record head, then its body at that version: the tail of the effects' records.
  bool ReadEmbedded(VQ_Archive& ar);
};

bool WriteFontainPtclSys(VQ_Archive& ar, ZQK_FontainPtclSys& system);
