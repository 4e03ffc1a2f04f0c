// Particles born at a point into evenly spaced arms, each kept on a spiral about the point: every
// step its velocity is recomputed as an outward speed plus a turn about the centre
// (IPR_VortexVel). The arms themselves may turn over time.
//
// The arm-turn angle is kept modulo 360 degrees, so a vortex that runs for days keeps turning
// (a reset does not rewind it). A vortex of speed 0 keeps its particles for ever: the pool's
// cap bounds them.
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

class ZQK_VortexPtclSys : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"ZQK_VortexPtclSys";
  static constexpr int32_t kVersion = 1;

  ZQK_VortexPtclSys();
  // Every member with its values, scales and offsets, the arm turn with its clock (its factor
  // recomputed).
  ZQK_VortexPtclSys(const ZQK_VortexPtclSys& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_VortexPtclSys(*this); }
  // The base's attach, one layer; a newly placed vortex (keep-id clear) centres its emitter.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Turns the arms by factor x step, then Count(timeline value x step) births at the centre,
  // each through InitParticle, handed back for the frame to spread over the step.
  void EmitParticles(float step, ZQK_Newborns& born) override;
  // A newborn's set-up: the appearance's (age limit distance / speed, 0 for 0 / 0), a
  // kinematic routine, then IPR_VortexVel, and a velocity into a random arm.
  void InitParticle(ZQK_Particle& p);
  // The arm-turn angle turned so far, degrees in [0, 360).
  double ArmTurnAngle() const { return armTurn.total; }

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  ZQK_PointImitter emitter;
  ZQK_EvenImitter rate;
  UINTSclaleTo<float> speed;     // value x 2 pixels per second, outward
  UINTSclaleTo<float> rotation;  // value x 0.01 radians per second about the centre
  MediaParamT<int> rotationReversed{0};  // 0: clockwise on the screen
  MediaSector armDirection;      // first arm's angle; spread is every arm's full width
  MediaParamT<unsigned int> arms{0u};  // evenly spaced over 360 degrees; 0 counts as 1
  MediaSpeedParam armTurn;       // value x 2 degrees per second; total is the angle turned
  MediaParamT<int> armTurnReversed{0};  // 0: the arms' angles decrease as they turn
  MediaParamT<unsigned int> distance{0u};  // pixels a particle travels outward
};

// Replaces the velocity: r / |r| x speed - (r.y, -r.x, 0) x rotation (the tangent negated when
// reversed), r the particle's offset from the centre; a particle at the centre keeps its
// velocity. Reads the system's parameters at every step.
class IPR_VortexVel : public InnerParticleRoutine {
 public:
  explicit IPR_VortexVel(const ZQK_VortexPtclSys& system)
      : centre(&system.emitter.position),
        speed(&system.speed),
        rotation(&system.rotation),
        reversed(&system.rotationReversed) {}
  ~IPR_VortexVel() override = default;
  bool Step(float step, ZQK_Particle& p) override;

  const MediaParamT<base::Vec3>* centre;
  const UINTSclaleTo<float>* speed;
  const UINTSclaleTo<float>* rotation;
  const MediaParamT<int>* reversed;
};
