// The transforms of tree particles, one rule of a particle's life each, and the two parameter
// groups that only transforms read (forces and spin). Geometries and leaves pick the
// transforms when they make a particle; transforms are never removed before it dies.
//
// A transform that reads parameters of its maker (a geometry's oscillation, jitter, envelope,
// forces or spin, a leaf's colour list) keeps a plain pointer to them, so edits reach particles
// already born; the maker outlives its particles' steps (a node clears its particles before its
// geometry goes). Every random draw is taken in the constructor, in the order listed, as
// rand() / 32767 unless stated otherwise. Phases and angles that grow with time are wrapped by
// 2 pi (or kept in double) so that a tree plays after weeks as it did at start.
#pragma once

#include <cstdint>

#include "particles/tree/ZQK_PtclSys_Particle.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/ColorParams.h"
#include "scene/params/TimeParams.h"
#include "scene/util/ValueNoise.h"

class ZQK_PSGeometry_Swarm;
class ZQK_PSGeomEmit_Stream;

// Gravity and air resistance of the point, sector and rect emitters.
class ZQK_PtclForcesPrm {
 public:
  ZQK_PtclForcesPrm();
  ZQK_PtclForcesPrm(const ZQK_PtclForcesPrm&) = default;

  // 16 bytes: int32 1 (not kept), int32 gravity mode, uint32 gravity, uint32 air resistance.
  void Read(VQ_Archive& ar);
  void Write(VQ_Archive& ar) const;

  MediaParamT<int> gravityMode{0};  // 0 none, 1 along +y, 2 and above along -y
  UINTSclaleTo<float> gravity;      // pixels per second squared (scale 5)
  UINTSclaleTo<float> airResistance;  // negative: velocity fraction removed per second
};

// The rotation of every particle of a geometry.
class ZQK_PtclSpinPrm {
 public:
  ZQK_PtclSpinPrm();
  ZQK_PtclSpinPrm(const ZQK_PtclSpinPrm&) = default;

  // 28 bytes: int32 1 (not kept), int32 direction, uint32 speed, uint32 speed jitter, int32
  // orientation, uint32 start angle, uint32 start-angle jitter.
  void Read(VQ_Archive& ar);
  void Write(VQ_Archive& ar) const;

  MediaParamT<int> spinDirection{0};  // 0 positive, 1 negative, other: a random sign each
  ZQK_JitterParam spinSpeed;          // radians per second (the geometry sets scale 0.05)
  MediaParamT<int> orientation{0};    // 0 fixed, 1 turned to the heading, 2 spinning
  ZQK_JitterParam startAngle;         // degrees; its jitter is +- degrees
};

// ---- transforms ----

class PtclTr_MaxAge : public ZQK_PtclTransform {
 public:
  explicit PtclTr_MaxAge(float lifetime_seconds) : lifetime(lifetime_seconds) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;  // v0 += dt / lifetime; v0 <= 1
  float lifetime;
};

class PtclTr_InheritAge : public ZQK_PtclTransform {
 public:
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
};

// Copies one vector of the parent: 0 position, 1 velocity, 2 acceleration, 3 direction.
// Without a parent it does nothing.
class PtclTr_InheritVectorPrm : public ZQK_PtclTransform {
 public:
  explicit PtclTr_InheritVectorPrm(int vector_number) : k(vector_number) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  int k;
};

class PtclTr_Kinematic : public ZQK_PtclTransform {
 public:
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
};

// The base of the transforms that act on one indexed value.
class PtclTr_FloatPrm : public ZQK_PtclTransform {
 public:
  explicit PtclTr_FloatPrm(int value_index) : index(value_index) {}
  int index;
};

class PtclTr_PrmMultiplicator : public PtclTr_FloatPrm {
 public:
  PtclTr_PrmMultiplicator(int i, float m) : PtclTr_FloatPrm(i), multiplier(m) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  float multiplier;
};

// (cos(phase) - b) x amplitude + b on factor i; the phase advances by the frequency and stays
// within [0, 2 pi).
class PtclTr_Harmonic : public PtclTr_FloatPrm {
 public:
  PtclTr_Harmonic(int i, const ZQK_OscilationPrm* o, float rest, float start_phase)
      : PtclTr_FloatPrm(i), oscillation(o), b(rest), phase(start_phase) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  // Advances the phase; the wave cos(phase).
  float Advance(float dt);
  const ZQK_OscilationPrm* oscillation;
  float b;
  double phase;
};

// (n - b) x amplitude + b with n = 2 x noise(phase, 0); its noise record draws its seed offset
// (rand() % 32767)^2 + 2.
class PtclTr_Perlin : public PtclTr_FloatPrm {
 public:
  PtclTr_Perlin(int i, const ZQK_OscilationPrm* o, float rest);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  float Advance(float dt);  // advances the phase; 2 x noise(phase, 0)
  const ZQK_OscilationPrm* oscillation;
  float b;
  double phase = 0.0;
  ValueNoise2DParams noise;
};

// values[i] = value x (j + (1 - j) r) of the jittered parameter.
class PtclTr_JitterUpdater : public PtclTr_FloatPrm {
 public:
  PtclTr_JitterUpdater(int i, const ZQK_JitterParam* param);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  float r;
  const ZQK_JitterParam* jittered;
};

// factors[i] x= the envelope at the life fraction.
class PtclTr_AgeTransform : public PtclTr_FloatPrm {
 public:
  PtclTr_AgeTransform(int i, const ZQK_AgeEnvelopeParams* env) : PtclTr_FloatPrm(i), envelope(env) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  const ZQK_AgeEnvelopeParams* envelope;
};

// The colour from the list at the life fraction (or at its own draw with the random-pick
// flag): mode 2 picks along the list, mode 1 blends the first two, others take the first. The
// fraction counts within [0, 1] (NaN as 0), a pick past the end takes the last colour, a list
// of one colour serves mode 1 and an empty list gives white.
class PtclTr_Color : public ZQK_PtclTransform {
 public:
  explicit PtclTr_Color(const ZQK_ColorList* list);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  const ZQK_ColorList* colors;
  float r;
};

// By the oscillation's mode: 1 the harmonic, 2 the noise, on factor i with rest level 1.
class PtclTr_Oscilator : public ZQK_PtclTransform {
 public:
  PtclTr_Oscilator(int i, const ZQK_OscilationPrm* o, float rest = 1.0f);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  PtclTr_Harmonic harmonic;
  PtclTr_Perlin perlin;
  const ZQK_OscilationPrm* oscillation;
};

// An offset wave on factor i (pixels): mode 0 holds it at 0, 1 amplitude x cos, 2 amplitude x
// noise.
class PtclTr_Vibrator : public PtclTr_Oscilator {
 public:
  PtclTr_Vibrator(int i, const ZQK_OscilationPrm* o) : PtclTr_Oscilator(i, o, 0.0f), index(i) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  int index;
};

class PtclTr_StandardForces : public ZQK_PtclTransform {
 public:
  explicit PtclTr_StandardForces(const ZQK_PtclForcesPrm* f) : forces(f) {}
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  const ZQK_PtclForcesPrm* forces;
};

// The particle's rotation: start angle (with its jitter), the spin in mode 2, the heading in
// mode 1, then the parent's rotation. Draws r1 in [-1, 1], r2 in [0, 1], then the sign.
class PtclTr_StandardSpin : public ZQK_PtclTransform {
 public:
  explicit PtclTr_StandardSpin(const ZQK_PtclSpinPrm* s);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  const ZQK_PtclSpinPrm* spin;
  float r1, r2;
  double spinAngle = 0.0;  // wrapped by 2 pi
  int sign;
};

// A particle wandering in its swarm's box, steering back to the centre while outside it.
class PtclTr_Brownian : public ZQK_PtclTransform {
 public:
  explicit PtclTr_Brownian(const ZQK_PSGeometry_Swarm* owner);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  const ZQK_PSGeometry_Swarm* swarm;
  base::Vec3 ownVelocity{};
  base::Vec3 accel{};
  float accelTimeLeft = 0;
  float timeToHeading = 0;
  bool free = true;
};

// Stream particles: speed along the direction, scaled with the distance from the stream's
// line when it has perspective. Coinciding stream points or an edge along the segment count as
// no perspective.
class PtclTr_PerspectiveFlow : public ZQK_PtclTransform {
 public:
  explicit PtclTr_PerspectiveFlow(const ZQK_PSGeomEmit_Stream* owner);
  bool Apply(float dt, ZQK_PtclSys_Particle& p) override;
  // The perspective factor phi at position q (relative to the geometry position).
  static float Perspective(const ZQK_PSGeomEmit_Stream& s, base::Vec3 q);
  const ZQK_PSGeomEmit_Stream* stream;
  float r;
};
