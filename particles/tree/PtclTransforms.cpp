// The tree particles' transforms and the forces and spin parameter groups.
#include "particles/tree/PtclTransforms.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "particles/system/RecordFields.h"
#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "scene/util/GeometryUtils.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

// Each transform here is one rule that a particle runs once a step: Apply changes the particle's
// vectors, colour, matrix, values or factors and returns whether it lives on, and only
// PtclTr_MaxAge can return false. The life fraction sits in values[0]: the age rules write it, and
// the envelope and colour rules read it. Most other rules meet in the factors, which they
// multiply, so several can act on one index. Forces add to the acceleration and the kinematic rule
// integrates it. The parameter groups store plain fields in a fixed order, so their Read and Write
// must change together.
constexpr double kTwoPi = 6.283185307179586;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

// A phase advanced by f x dt and brought back into [0, 2 pi).
double AdvancePhase(double phase, float frequency, float dt) {
  phase += static_cast<double>(frequency) * dt;
  // fmod keeps the sign of the phase, so a phase of -1 stays -1 here and the next line lifts it to
  // about 5.28.
  if (phase >= kTwoPi || phase < 0.0) phase = std::fmod(phase, kTwoPi);
  if (phase < 0.0) phase += kTwoPi;
  // An infinite or NaN frequency would otherwise stay in the phase for good; the wave restarts at
  // 0 instead.
  return std::isfinite(phase) ? phase : 0.0;
}

// Returns a reference so that the same call can read the parent's vector and write the child's. A
// number outside 0 to 2 means the direction.
base::Vec3& Vector(ZQK_PtclSys_Particle& p, int k) {
  switch (k) {
    case 0: return p.position;
    case 1: return p.velocity;
    case 2: return p.acceleration;
    default: return p.direction;
  }
}

// A planar vector of length 75..100 at an angle in [0, 360): the length drawn first.
base::Vec3 WanderVelocity() {
  const float length = 75.0f + 25.0f * Unit();
  base::Vec3 v;
  RandomDirection2D(v, length, 0.0f, 360.0f);
  return v;
}

// Between half and one and a half periods: a frequency of 2 gives 0.25 to 0.75 s.
float HeadingTime(float frequency) {
  const float lo = 0.5f / frequency, hi = 1.5f / frequency;
  return lo + (hi - lo) * Unit();
}

}  // namespace

// ---- parameter groups ----

ZQK_PtclForcesPrm::ZQK_PtclForcesPrm() {
  gravity.SetScale(5.0f, 0.0f);
  // The negative scale turns the stored unsigned number into a drag: 50 becomes -0.5, which
  // PtclTr_StandardForces multiplies by the velocity.
  airResistance.SetScale(-0.01f, 0.0f);
}

void ZQK_PtclForcesPrm::Read(VQ_Archive& ar) {
  // Read only to move the archive on to the gravity mode; Write puts 1 here.
  ReadI32(ar);
  gravityMode.Assign(ReadI32(ar));
  gravity.SetValue(ReadU32(ar));
  airResistance.SetValue(ReadU32(ar));
}

void ZQK_PtclForcesPrm::Write(VQ_Archive& ar) const {
  ar->Write(int32_t{1});
  ar->Write(static_cast<int32_t>(gravityMode.value));
  ar->Write(static_cast<uint32_t>(gravity.value));
  ar->Write(static_cast<uint32_t>(airResistance.value));
}

ZQK_PtclSpinPrm::ZQK_PtclSpinPrm() {
  spinSpeed.SetScale(0.05f, 0.0f);
  // With the scale of 0.05 this is 2.5 radians per second.
  spinSpeed.SetValue(50);
  startAngle.jitter.SetScale(1.0f, 0.0f);
}

void ZQK_PtclSpinPrm::Read(VQ_Archive& ar) {
  ReadI32(ar);
  spinDirection.Assign(ReadI32(ar));
  spinSpeed.SetValue(ReadU32(ar));
  spinSpeed.jitter.SetValue(ReadU32(ar));
  orientation.Assign(ReadI32(ar));
  startAngle.SetValue(ReadU32(ar));
  startAngle.jitter.SetValue(ReadU32(ar));
}

void ZQK_PtclSpinPrm::Write(VQ_Archive& ar) const {
  ar->Write(int32_t{1});
  ar->Write(static_cast<int32_t>(spinDirection.value));
  ar->Write(static_cast<uint32_t>(spinSpeed.value));
  ar->Write(static_cast<uint32_t>(spinSpeed.jitter.value));
  ar->Write(static_cast<int32_t>(orientation.value));
  ar->Write(static_cast<uint32_t>(startAngle.value));
  ar->Write(static_cast<uint32_t>(startAngle.jitter.value));
}

// ---- transforms ----

bool PtclTr_MaxAge::Apply(float dt, ZQK_PtclSys_Particle& p) {
  // With a lifetime of 5 s, a step of 0.1 s adds 0.02. A lifetime of 0 gives infinity, or NaN when
  // dt is 0 too; both fail the test below, so the particle ends in its first step.
  p.values[0] += dt / lifetime;
  return p.values[0] <= 1.0f;
}

bool PtclTr_InheritAge::Apply(float, ZQK_PtclSys_Particle& p) {
  // The parent's age is copied without a test, so this rule does not end the particle even when
  // that age is past 1.
  if (const ZQK_PtclSys_Particle* parent = p.Parent()) p.values[0] = parent->values[0];
  return true;
}

bool PtclTr_InheritVectorPrm::Apply(float, ZQK_PtclSys_Particle& p) {
  if (ZQK_PtclSys_Particle* parent = p.Parent()) Vector(p, k) = Vector(*parent, k);
  return true;
}

bool PtclTr_Kinematic::Apply(float dt, ZQK_PtclSys_Particle& p) {
  // The position needs the velocity from before the step, so it moves first: velocity 10,
  // acceleration 4 and dt 0.5 give 5.5 pixels, and then the velocity becomes 12.
  p.position += p.velocity * dt + p.acceleration * (dt * dt / 2.0f);
  p.velocity += p.acceleration * dt;
  return true;
}

bool PtclTr_PrmMultiplicator::Apply(float, ZQK_PtclSys_Particle& p) {
  p.factors[index] *= multiplier;
  return true;
}

float PtclTr_Harmonic::Advance(float dt) {
  phase = AdvancePhase(phase, oscillation->frequency.result, dt);
  return static_cast<float>(std::cos(phase));
}

bool PtclTr_Harmonic::Apply(float dt, ZQK_PtclSys_Particle& p) {
  const float wave = Advance(dt);
  // The amplitude blends from the rest level b (at 0) to the full wave (at 1): wave -1, b 1 and
  // amplitude 0.25 give 0.5.
  p.factors[index] *= (wave - b) * oscillation->amplitude.result + b;
  return true;
}

PtclTr_Perlin::PtclTr_Perlin(int i, const ZQK_OscilationPrm* o, float rest)
    : PtclTr_FloatPrm(i), oscillation(o), b(rest) {
  const int seed = base::Rand() % 32767;
  noise.persistence = 0.5;
  noise.frequency = 1.0;
  noise.octaves = 1;
  // The seed is at most 32766, so its square plus 2 still fits a 32-bit int.
  noise.offset = seed * seed + 2;
}

float PtclTr_Perlin::Advance(float dt) {
  // Not wrapped by 2 pi as the harmonic's phase is, because the noise does not repeat with that
  // period and a wrap would make it jump.
  phase += static_cast<double>(oscillation->frequency.result) * dt;
  if (!std::isfinite(phase)) phase = 0.0;
  return static_cast<float>(PerlinNoise2D(noise, phase, 0.0) * 2.0);
}

bool PtclTr_Perlin::Apply(float dt, ZQK_PtclSys_Particle& p) {
  const float n = Advance(dt);
  p.factors[index] *= (n - b) * oscillation->amplitude.result + b;
  return true;
}

PtclTr_JitterUpdater::PtclTr_JitterUpdater(int i, const ZQK_JitterParam* param)
    : PtclTr_FloatPrm(i), r(Unit()), jittered(param) {}

bool PtclTr_JitterUpdater::Apply(float, ZQK_PtclSys_Particle& p) {
  const float j = jittered->jitter.result;
  // r stays fixed for the particle while the parameter is read afresh, so an edit rescales it
  // without a new draw. A value of 10 with j 0.6 and r 0.5 gives 8; j 1 gives the full value.
  p.values[index] = jittered->result * (j + (1.0f - j) * r);
  return true;
}

bool PtclTr_AgeTransform::Apply(float, ZQK_PtclSys_Particle& p) {
  // The age rule has to run before this one for the envelope to see this step's age.
  p.factors[index] *= envelope->Factor(p.values[0]);
  return true;
}

PtclTr_Color::PtclTr_Color(const ZQK_ColorList* list) : colors(list), r(Unit()) {}

bool PtclTr_Color::Apply(float, ZQK_PtclSys_Particle& p) {
  const std::vector<COLORREF>& list = colors->colors.value;
  if (list.empty()) {
    p.color = {255, 255, 255};
    return true;
  }
  float a = colors->randomPhase.value != 0 ? r : p.values[0];
  a = a > 0.0f ? std::min(a, 1.0f) : 0.0f;  // NaN too
  const auto channel = [](COLORREF c, int shift) {
    // COLORREF keeps red in its low byte, so shifts of 0, 8 and 16 give red, green and blue.
    return static_cast<float>((c >> shift) & 0xFF);
  };
  const int n = static_cast<int>(list.size());
  COLORREF pick = list.front();
  if (colors->colorMode.value == 2) {
    // Four colours at 0.6 give 2.4, so index 2; at exactly 1 the product is 4 and is held to 3.
    pick = list[static_cast<size_t>(std::min(static_cast<int>(static_cast<float>(n) * a), n - 1))];
  } else if (colors->colorMode.value == 1 && n >= 2) {
    const COLORREF c0 = list[0], c1 = list[1];
    for (int k = 0; k < 3; ++k) {
      // A channel going from 200 to 100 stands at 175 when the fraction is 0.25.
      const float v0 = channel(c0, 8 * k), v1 = channel(c1, 8 * k);
      (&p.color.x)[k] = v0 + (v1 - v0) * a;
    }
    return true;
  }
  p.color = {channel(pick, 0), channel(pick, 8), channel(pick, 16)};
  return true;
}

// Both waves are built whatever the mode is, so the mode can change while the particle lives. The
// random start phase keeps particles from pulsing together.
PtclTr_Oscilator::PtclTr_Oscilator(int i, const ZQK_OscilationPrm* o, float rest)
    : harmonic(i, o, rest, static_cast<float>(kTwoPi) * Unit()), perlin(i, o, rest), oscillation(o) {}

bool PtclTr_Oscilator::Apply(float dt, ZQK_PtclSys_Particle& p) {
  // Only the chosen wave advances; the other's phase waits where it stopped.
  switch (oscillation->mode.value) {
    case 1: return harmonic.Apply(dt, p);
    case 2: return perlin.Apply(dt, p);
    default: return true;
  }
}

// Assigns the factor instead of multiplying it, since the result is an offset around 0 and not a
// scale. It therefore calls Advance on the waves and passes over their Apply and its blend with
// the rest level.
bool PtclTr_Vibrator::Apply(float dt, ZQK_PtclSys_Particle& p) {
  const float amplitude = oscillation->amplitude.result;
  switch (oscillation->mode.value) {
    case 0: p.factors[index] = 0.0f; break;
    case 1: p.factors[index] = amplitude * harmonic.Advance(dt); break;
    case 2: p.factors[index] = amplitude * perlin.Advance(dt); break;
    default: break;
  }
  return true;
}

bool PtclTr_StandardForces::Apply(float, ZQK_PtclSys_Particle& p) {
  const int mode = forces->gravityMode.value;
  const float g = mode == 0 ? 0.0f : (mode == 1 ? forces->gravity.result : -forces->gravity.result);
  const float k = forces->airResistance.result;
  // Added to the acceleration, not to the velocity: a velocity of 100 with k -0.5 contributes -50,
  // which takes effect when PtclTr_Kinematic runs.
  p.acceleration.x += p.velocity.x * k;
  p.acceleration.y += p.velocity.y * k + g;
  p.acceleration.z += p.velocity.z * k;
  return true;
}

PtclTr_StandardSpin::PtclTr_StandardSpin(const ZQK_PtclSpinPrm* s) : spin(s) {
  r1 = 2.0f * Unit() - 1.0f;
  r2 = Unit();
  sign = (base::Rand() & 1) != 0 ? 1 : -1;
}

bool PtclTr_StandardSpin::Apply(float dt, ZQK_PtclSys_Particle& p) {
  // Degrees become radians with the sign turned: a start angle of 90 with jitter 10 and r1 0.5
  // gives -95 degrees, about -1.66.
  float angle = -(base::kPi / 180.0f) * (spin->startAngle.result + spin->startAngle.jitter.result * r1);
  if (spin->orientation.value == 2) {
    const int dir = spin->spinDirection.value;
    const float s = dir == 0 ? 1.0f : (dir == 1 ? -1.0f : static_cast<float>(sign));
    const float j = spin->spinSpeed.jitter.result;
    // The speed is blended by j and r2 as in PtclTr_JitterUpdater, then accumulated, so a changed
    // speed bends the motion without a jump in angle.
    spinAngle = AdvancePhase(spinAngle, (j + (1.0f - j) * r2) * spin->spinSpeed.result * s, dt);
    angle += static_cast<float>(spinAngle);
  }
  base::Matrix m = base::MatrixRotationZ(angle);
  if (spin->orientation.value == 1) {
    base::Matrix turn;
    RotationBetweenVectors(turn, p.direction.x, p.direction.y, p.direction.z, 1.0f, 0.0f, 0.0f);
    // The start angle is applied first, then the turn to the heading and last the parent's
    // rotation; swapping the factors would change the result.
    m = m * turn;
  }
  if (const ZQK_PtclSys_Particle* parent = p.Parent()) m = m * parent->matrix;
  p.matrix = m;
  return true;
}

PtclTr_Brownian::PtclTr_Brownian(const ZQK_PSGeometry_Swarm* owner) : swarm(owner) {
  ownVelocity = WanderVelocity();
  timeToHeading = HeadingTime(swarm->changeFrequency.result);
}

bool PtclTr_Brownian::Apply(float dt, ZQK_PtclSys_Particle& p) {
  const float S = swarm->speed.result, fq = swarm->changeFrequency.result;
  const float I = swarm->inertia.result;
  const base::Vec3 C = swarm->position.value;
  const float halfW = static_cast<float>(swarm->width.value) / 2.0f;
  const float halfH = static_cast<float>(swarm->height.value) / 2.0f;
  const base::Vec3 d = p.position - C;
  if (std::fabs(d.x) > halfW || std::fabs(d.y) > halfH) {
    // A new pull starts only on leaving the box or once the last one has run out; otherwise each
    // step outside would restart it.
    if (free || (accel.x == 0.0f && accel.y == 0.0f && accel.z == 0.0f)) {
      const base::Vec3 target = base::Vec3Normalize(C - p.position) * 100.0f;
      accel = (target - ownVelocity) * (1.0f / I);
      accelTimeLeft = I;
    }
    free = false;
  } else {
    free = true;
  }
  timeToHeading -= dt;
  if (timeToHeading < 0.0f) {
    timeToHeading = HeadingTime(fq);
    // Outside the box the timer still restarts, but no new heading is taken, so the pull to the
    // centre is not overwritten.
    if (free) {
      const base::Vec3 target = WanderVelocity();
      accel = (target - ownVelocity) * (1.0f / I);
      accelTimeLeft = I;
    }
  }
  accelTimeLeft -= dt;
  if (accelTimeLeft < 0.0f) {
    accelTimeLeft = 0.0f;
    // The target velocity is about reached, so the particle coasts. A zero acceleration also lets
    // the test above aim again if it is still outside.
    accel = {};
  }
  // S scales only the distance moved; the velocity and the steering stay unscaled.
  p.position += (ownVelocity * dt + accel * (dt * dt / 2.0f)) * S;
  p.velocity = ownVelocity;
  ownVelocity += accel * dt;
  p.direction = base::Vec3Normalize(ownVelocity);
  return true;
}

PtclTr_PerspectiveFlow::PtclTr_PerspectiveFlow(const ZQK_PSGeomEmit_Stream* owner)
    : stream(owner), r(Unit()) {}

float PtclTr_PerspectiveFlow::Perspective(const ZQK_PSGeomEmit_Stream& s, base::Vec3 q) {
  if (s.perspective.value == 0) return 1.0f;
  const base::Vec3 A = s.pointA.value, D = s.pointB.value - A;
  const float L = base::Vec3Length(D);
  // Written as a negation so that a NaN length also counts as no perspective.
  if (!(L > 0.0f)) return 1.0f;
  const base::Vec3 u = D * (1.0f / L);
  const float h = std::fabs(u.x * (q.y - A.y) - u.y * (q.x - A.x));
  float t[2];
  const MediaDirection* edges[2] = {&s.firstEdge, &s.secondEdge};
  for (int k = 0; k < 2; ++k) {
    const base::Vec3 e{edges[k]->direction.x, -edges[k]->direction.y, edges[k]->direction.z};
    const float across = u.y * e.x - u.x * e.y;
    if (across == 0.0f) return 1.0f;  // an edge along the segment
    // How far the edge moves along the segment for each pixel away from it.
    t[k] = base::Vec3Dot(u, e) / across;
  }
  // The stream's width at distance h over its width L at the segment: L 100, h 50 and edge shifts
  // of -1 and 1 give 2.
  const float phi = 1.0f - (h / L) * (t[0] - t[1]);
  return std::isfinite(phi) ? phi : 1.0f;
}

bool PtclTr_PerspectiveFlow::Apply(float, ZQK_PtclSys_Particle& p) {
  const base::Vec3 q = p.position - stream->position.value;
  const float phi = Perspective(*stream, {q.x, q.y, 0.0f});
  const float j = stream->speed.jitter.result;
  const float speed = stream->speed.result * (j + (1.0f - j) * r);
  p.velocity = p.direction * (speed * phi);
  // The size grows with the speed as the stream widens.
  p.factors[1] *= phi;
  return true;
}
