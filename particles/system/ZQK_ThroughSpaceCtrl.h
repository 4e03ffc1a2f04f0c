// The flight through a field of particles: particles are born over a rectangle, travel along z
// only and are drawn with a perspective scale about a centre point, so that they stream out of
// (or, outward, into) the centre while the whole field turns about it.
//
// A particle at depth z is drawn at centre + (p - centre) / z; with the defaults a particle is
// born at z = 1 and reaches z = 0 after 5 s of its own time, which runs twice as fast as the
// particle clock: the particles already in the list are stepped twice a frame (once on their
// own, once by the frame's simulation). Depths at or below kMinDepth (and non-finite ones) draw
// a collapsed quad instead of dividing by nothing. The turn angle is kept in [0, 360).
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

class ZQK_ThroughSpaceCtrl : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kClassName[] = u"ZQK_ThroughSpaceCtrl";
  static constexpr int32_t kVersion = 3;
  static constexpr float kLifetime = 5.0f;
  static constexpr float kDepthSpeed = 0.2f;
  // The nearest depth drawn; nearer (or not finite) particles draw a collapsed quad.
  static constexpr float kMinDepth = 0.01f;

  ZQK_ThroughSpaceCtrl();
  // Every member, the clocks and the angle included.
  ZQK_ThroughSpaceCtrl(const ZQK_ThroughSpaceCtrl& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_ThroughSpaceCtrl(*this); }
  // The base steps, one layer; without the keep-id flag a screen-sized area centred on the
  // screen and its centre as the vanishing point.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Births x the timeline's value; newborns at the back when outward, else at the front.
  void EmitParticles(float step, ZQK_Newborns& born) override;
  // Both clocks, the particles (twice), the angle, then layer 0's turn and quads.
  void Update(double time) override;
  // Kinematic motion, the appearance's set-up with a 5 s age limit, depth and depth speed.
  void InitNewParticle(ZQK_Particle& p);

  // The body after the class name and version (versions 1 to 3); the latest record.
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  // The field's turn (degrees) after adding `degrees`, kept in [0, 360).
  void Turn(float degrees);

  ZQK_ImitterPair<ZQK_RectImitter, ZQK_EvenImitter> emitter;
  MediaSpeedParam rotationClock;  // value x 0.4 degrees per second, value 1
  MediaParamT<int> reverseRotation{0};
  MediaParamT<base::Vec3> centre{base::Vec3{}};
  uint8_t outward = 0;
  MediaSpeedParam particleClock;  // value x 0.01, value 1
  float angle = 0.0f;             // degrees, run time

 private:
  void WriteQuads();
};
