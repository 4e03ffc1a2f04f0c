// The routines, conditions and actions the framework provides for its particles: age and
// distance limits, path followers, motion and forces, colour, and multipliers of one value or
// factor. Systems make them in their particle's pool (ZQK_Particle::Attach, or
// ZQK_ParticlePool::MakeAs) and attach them as the primary routine or to the routine list.
//
// Notation: values[i] and factors[i] are the particle's value and factor blocks; P is the
// displaced centre (DisplacedCentre). Routines that read a parameter of their system keep a
// pointer to it: the system outlives its particles.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/system/ZQK_Particle.h"
#include "scene/params/ColorParams.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/MediaControls.h"
#include "scene/paths/ZQK_PathCursor.h"
#include "scene/util/ValueNoise.h"

class SplinePath;

// values[0] += step; alive while lifetime >= values[0]. The particle's life fraction is
// values[0] / GetLifetime().
class IPR_ConstantAge : public InnerParticleRoutine {
 public:
  explicit IPR_ConstantAge(float lifetime_seconds) : lifetime(lifetime_seconds) {
    hasLifetime_ = true;
  }
  bool Step(float step, ZQK_Particle& p) override;
  virtual float GetLifetime() const { return lifetime; }

  float lifetime;
};

// The age counts distance: values[0] += speed x step.
class IPR_ConstDistance : public IPR_ConstantAge {
 public:
  IPR_ConstDistance(float distance, const UINTSclaleTo<float>* speed_param)
      : IPR_ConstantAge(distance), speed(speed_param) {}
  bool Step(float step, ZQK_Particle& p) override;

  const UINTSclaleTo<float>* speed;
};

// As IPR_ConstDistance, with the path's total length as the lifetime.
class IPR_ConstPath : public IPR_ConstDistance {
 public:
  IPR_ConstPath(float distance, const UINTSclaleTo<float>* speed_param, const SplinePath* p)
      : IPR_ConstDistance(distance, speed_param), path(p) {}
  float GetLifetime() const override;

  const SplinePath* path;
};

// Walks its own cursor along a path: d = speed factor x step x speed, values[0] += d, the
// position and velocity from the cursor shifted sideways by factors[6] x values[6] x width;
// false past the path's end.
class IPR_PathTracker : public IPR_ConstantAge {
 public:
  // Lifetime = the path's length; the cursor at the path's start (in the pool); speed factor
  // 2 - (r (1 - spread) + spread), r = rand() / 32767.
  IPR_PathTracker(ZQK_ParticlePool* pool, const SplinePath& path,
                  const UINTSclaleTo<float>* speed_param,
                  const MediaParamT<unsigned int>* width_param, float spread);
  bool Step(float step, ZQK_Particle& p) override;
  float GetLifetime() const override;

  const MediaParamT<unsigned int>* width;
  VQ_SafePtr<ZQK_PathCursor> cursor;
  const UINTSclaleTo<float>* speed;
  float speedFactor = 1.0f;
};

// The point values[0] along a shared cursor's path (shifted sideways); the path point becomes
// the cursor's segment; false past the end.
class IPR_PathPoint : public InnerParticleRoutine {
 public:
  IPR_PathPoint(VQ_SafePtr<ZQK_PathCursor> shared, const MediaParamT<unsigned int>* width_param)
      : width(width_param), cursor(std::move(shared)) {}
  bool Step(float step, ZQK_Particle& p) override;

  const MediaParamT<unsigned int>* width;
  VQ_SafePtr<ZQK_PathCursor> cursor;
};

// The sample at the particle's path point (shifted sideways); false for fewer than 2 samples.
class IPR_IndexedPathPoint : public InnerParticleRoutine {
 public:
  IPR_IndexedPathPoint(VQ_SafePtr<ZQK_PathCursor> shared,
                       const MediaParamT<unsigned int>* width_param)
      : width(width_param), cursor(std::move(shared)) {}
  bool Step(float step, ZQK_Particle& p) override;

  const MediaParamT<unsigned int>* width;
  VQ_SafePtr<ZQK_PathCursor> cursor;
};

// a = constant force + frame acceleration; position += v s + a s^2 / 2; v += a s.
class IPR_Kinematic : public InnerParticleRoutine {
 public:
  bool Step(float step, ZQK_Particle& p) override;
};

// frame acceleration -= k v (acts only when it runs before IPR_Kinematic).
class IPR_AirResist : public InnerParticleRoutine {
 public:
  explicit IPR_AirResist(float k_value) : k(k_value) {}
  bool Step(float step, ZQK_Particle& p) override;

  float k;
};

// frame acceleration += (wind - v) x strength.
class IPR_Wind : public InnerParticleRoutine {
 public:
  IPR_Wind(float x, float y, float z, float s) : wind{x, y, z}, strength(s) {}
  bool Step(float step, ZQK_Particle& p) override;

  base::Vec3 wind;
  float strength;
};

// The particle's colour from its system's colour list: mode 0 the first colour, mode 1 a blend
// of the first two at t, other modes the colour nearest (count - 1) t (ties to even). t is the
// phase with the random-phase switch on, else the life fraction; in modes 1 and above it is
// clamped to [0, 1] (NaN: 0). An empty list gives white; mode 1 with one colour gives it.
class IPR_Color : public InnerParticleRoutine {
 public:
  IPR_Color(const ZQK_ColorList* list, float phase_value) : colors(list), phase(phase_value) {}
  bool Step(float step, ZQK_Particle& p) override;

  const ZQK_ColorList* colors;
  float phase;
};

// Adds a fixed total `remaining` to values[index] at `rate` per unit of age.
class IPR_Increment : public InnerParticleRoutine {
 public:
  IPR_Increment(int value_index, float last, float total, float rate_value)
      : index(value_index), lastAge(last), remaining(total), rate(rate_value) {}
  bool Step(float step, ZQK_Particle& p) override;

  int index;
  float lastAge;
  float remaining;
  float rate;
};

// factors[index] *= a ramp over the age: start before t0, a linear blend to end up to t1, end
// after.
class IPR_IncrementM : public InnerParticleRoutine {
 public:
  IPR_IncrementM(int factor_index, float start, float end, float t0, float t1)
      : index(factor_index), startValue(start), endValue(end), startAge(t0), endAge(t1) {}
  bool Step(float step, ZQK_Particle& p) override;

  int index;
  float startValue, endValue, startAge, endAge;
};

// factors[index] *= cos(values[0] x frequency + phase) x amplitude + base.
class IPR_Harmonic : public InnerParticleRoutine {
 public:
  IPR_Harmonic(int factor_index, float phase_value, float base_value, float frequency_value,
               float amplitude_value)
      : index(factor_index), phase(phase_value), base(base_value), frequency(frequency_value),
        amplitude(amplitude_value) {}
  bool Step(float step, ZQK_Particle& p) override;

  int index;
  float phase, base, frequency, amplitude;
};

// factors[index] *= base + A x noise(time), the noise being PerlinNoise2D of the routine's
// record at (time, 0); time (double) += step. The record: persistence 0.5, the frequency, 3
// octaves, offset (rand() mod 32767)^2 + 2; A = amplitude x 0.5. The constructor draws the
// offset and applies the first value (a step of 0).
class IPR_Perlin : public InnerParticleRoutine {
 public:
  IPR_Perlin(float frequency, ZQK_Particle& p, int factor_index, float amplitude, float base_value);
  bool Step(float step, ZQK_Particle& p) override;

  int index;
  double time = 0;
  float base;
  float noiseAmplitude;
  ValueNoise2DParams noise;
};

// When the condition holds for the particle, the action decides (its answer is the step's).
class IPR_InteractionRoutine : public InnerParticleRoutine {
 public:
  IPR_InteractionRoutine() = default;
  // Each takes ownership in a new handle, releasing the previous one.
  void SetCondition(RoutineCondition* condition_object);
  void SetAction(RoutineAction* action_object);
  bool Step(float step, ZQK_Particle& p) override;

  VQ_SafePtr<RoutineCondition> condition;
  VQ_SafePtr<RoutineAction> action;
};

// True when any condition of the list holds (in order); false for an empty list.
class PRC_OR : public RoutineCondition {
 public:
  using List = std::vector<VQ_SafePtr<RoutineCondition>,
                           ZQK_PoolAllocator<VQ_SafePtr<RoutineCondition>>>;
  explicit PRC_OR(ZQK_ParticlePool* pool = nullptr) : conditions(ZQK_PoolAllocator<VQ_SafePtr<RoutineCondition>>(pool)) {}
  bool Test(float step, ZQK_Particle& p) override;

  List conditions;
};

// A x P.x + B x P.y + C < 0.
class PRC_CrossLine : public RoutineCondition {
 public:
  PRC_CrossLine(float a, float b, float c) : A(a), B(b), C(c) {}
  bool Test(float step, ZQK_Particle& p) override;

  float A, B, C;
};

// Holds when P lies outside the quad (corners as MediaQuad::SetFromSize orders them): the four
// directed edges c0->c2, c2->c3, c3->c1, c1->c0 as lines A = y1 - y2, B = x2 - x1,
// C = x1 y2 - y1 x2.
class PRC_CrossQuad : public PRC_OR {
 public:
  explicit PRC_CrossQuad(const MediaQuad& quad, ZQK_ParticlePool* pool = nullptr);
};

// The particle is removed.
class PRA_Die : public RoutineAction {
 public:
  bool Perform(ZQK_Particle&, ZQK_ParticleHandle&) override { return false; }
};
