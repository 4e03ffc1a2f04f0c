// Splashes and sprays: particles released from a rectangle or a circular sector, each flying
// off at one speed in a direction drawn within direction -/+ spread (per side) and dying after a
// fixed lifetime. ZQK_SplashPtclSys releases `count` of them each time its timeline fades in
// (as a burst does); ZQK_SprayPtclSys releases them at an even rate thinned by the visibility.
//
// Records: a splash is its own fields, then the system's record (versions 2 and up; 0 and 1 an
// old layout whose fade times become the lifetime and an envelope); a spray is its rate, then a
// whole splash record (version 1: an old layout of its own, area only).
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/TimeParams.h"

class ZQK_SplashPtclSys : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_SplashPtclSys";
  static constexpr int32_t kRecordVersion = 2;

  ZQK_SplashPtclSys() = default;
  // Every value with its scale and offset, both emitters and the emitted counter.
  ZQK_SplashPtclSys(const ZQK_SplashPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_SplashPtclSys(*this); }
  bool Write(VQ_Archive& ar) override;
  // Clears the particles and the emitted counter; never pre-warms.
  void Reset() override;
  // Waves on, the base's loading, one layer; an object never placed covers the screen (area,
  // a sector in its middle of half its width, spread 90).
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  void EmitParticles(float step, ZQK_Newborns& born) override;
  // Age limit of the lifetime, the appearance, motion at the speed in a random direction.
  void InitParticle(ZQK_Particle& p);

  // The record body at `version` (0 and 1 the old layout), the system's record included.
  bool Read(VQ_Archive& ar, int32_t version);

  // n births from the sector (choice non-zero) or the area, set up, appended to the particles
  // and to `born`.
  void EmitBatch(int n, ZQK_Newborns& born);

  ZQK_RectImitter area;
  ZQK_SectorImitter sector;
  MediaParamT<int> emitterChoice{0};
  MediaParamT<unsigned int> count{0u};
  TimeParam lifetime;  // hundredths of a second
  MediaSector direction;  // spread: degrees on either side
  UINTSclaleTo<float> speed;  // pixels per second
  // Particles of the current burst, counting births dropped at the cap (run time only).
  int64_t emitted = 0;

 protected:
  // The old layout's fields after the size variation's: a spare int32, the fade-in, hold and
  // fade-out times and the envelope target, converted into lifetime, envelopes, spread 360 and
  // speed 0.
  void ReadOldFades(VQ_Archive& ar);
};

bool WriteSplashPtclSys(VQ_Archive& ar, ZQK_SplashPtclSys& system);

class ZQK_SprayPtclSys : public ZQK_SplashPtclSys {
 public:
  static constexpr char16_t kName[] = u"ZQK_SprayPtclSys";
  static constexpr int32_t kRecordVersion = 2;

  ZQK_SprayPtclSys() = default;
  // The splash's copy and the counter (accumulator, rate value, scale, offset).
  ZQK_SprayPtclSys(const ZQK_SprayPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_SprayPtclSys(*this); }
  bool Write(VQ_Archive& ar) override;
  // The system's reset again: clear, or pre-warm under the continuous timeline.
  void Reset() override { ZQK_ParticleSystemCtrl::Reset(); }
  void EmitParticles(float step, ZQK_Newborns& born) override;

  // The rate, then the splash record (version 1: the old layout).
  bool Read(VQ_Archive& ar, int32_t version);

  ZQK_EvenImitter rate;  // value x 0.2 per second, value 100

 protected:
  // A spray record head, then its body at that version: the tail of the effects' records.
  bool ReadEmbedded(VQ_Archive& ar);
};

bool WriteSprayPtclSys(VQ_Archive& ar, ZQK_SprayPtclSys& system);
