// A steady population of particles over a fixed array of positions (twinkling points scattered
// over a picture, say): each particle is born on a free position, drifts in a direction drawn
// from a sector at a set speed and dies after a set lifetime, freeing its position. Every step
// refills the field to density x positions particles; a reset on the continuous timeline fills
// it at once with particles of random ages, so the deaths of the first generation spread evenly
// over one lifetime. There is no pre-warm and no catch-up step for newborns.
//
// The wanted count is computed in double and never asks for more than the free positions (a
// density above 100 % fills every position).
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/params/GeometryParams.h"

class ZQK_FieldPtclSys : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kClassName[] = u"ZQK_FieldPtclSys";
  static constexpr int32_t kVersion = 1;

  ZQK_FieldPtclSys();
  // Values, scales and offsets; the position array's points with every slot free.
  ZQK_FieldPtclSys(const ZQK_FieldPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_FieldPtclSys(*this); }
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Continuous timeline: the field filled with particles of ages rand() / 32767 x lifetime;
  // any other: empty.
  void Reset() override;
  // Tops the field up to the wanted count; the newborns go to the back of the list and get no
  // catch-up step (nothing is appended to `born`).
  void EmitParticles(float step, ZQK_Newborns& born) override;

  // trunc(positions x density) - live particles, at most the free positions; 0 or more.
  int WantedNewborns() const;
  // The appearance's set-up with the lifetime as age limit, the age, kinematic motion and a
  // velocity from the sector at the speed.
  void InitFieldParticle(ZQK_Particle& p, float age);

  // The body after the class name and version (the version is not looked at); the record.
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  TimeParam lifetime;            // seconds (hundredths stored)
  UINTSclaleTo<float> density;   // particles per position (percent stored)
  ZQK_PosArrImitter positions;
  MediaSector direction;
  UINTSclaleTo<float> speed;     // screen units per second

 private:
  // Emits `n` particles on free positions through `scratch` (left as it was), sets them up with
  // ages from `age` (called once per newborn, after every slot was drawn) and moves them to the
  // back of the list.
  template <class Age>
  void Fill(ZQK_Newborns& scratch, int n, Age&& age);
};
