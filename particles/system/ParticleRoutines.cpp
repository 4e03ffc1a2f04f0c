// The framework's routines, conditions and actions.
#include "particles/system/ParticleRoutines.h"

#include <algorithm>
#include <cmath>

#include "base/Random.h"
#include "scene/paths/PathSampling.h"
#include "scene/paths/SplinePath.h"

namespace {

constexpr COLORREF kWhite = 0x00FFFFFFu;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

float Lateral(const ZQK_Particle& p, const MediaParamT<unsigned int>* width) {
  return p.factors[6] * p.values[6] * static_cast<float>(width != nullptr ? width->value : 0u);
}

uint8_t Channel(COLORREF c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

// Truncation of a blend of two bytes; the blend of bytes at t in [0, 1] stays in 0..255.
uint32_t BlendChannel(uint8_t a, uint8_t b, float t) {
  const float v = (static_cast<float>(b) - static_cast<float>(a)) * t + static_cast<float>(a);
  return static_cast<uint32_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

bool IPR_ConstantAge::Step(float step, ZQK_Particle& p) {
  p.values[0] += step;
  return lifetime >= p.values[0];
}

bool IPR_ConstDistance::Step(float step, ZQK_Particle& p) {
  p.values[0] += (speed != nullptr ? speed->result : 0.0f) * step;
  return GetLifetime() >= p.values[0];
}

float IPR_ConstPath::GetLifetime() const { return path != nullptr ? path->totalLength : 0.0f; }

IPR_PathTracker::IPR_PathTracker(ZQK_ParticlePool* pool, const SplinePath& path,
                                 const UINTSclaleTo<float>* speed_param,
                                 const MediaParamT<unsigned int>* width_param, float spread)
    : IPR_ConstantAge(path.totalLength),
      width(width_param),
      cursor(ZQK_ParticlePool::Make<ZQK_PathCursor>(pool, &path.Samples())),
      speed(speed_param) {
  const float r = Unit();
  speedFactor = 2.0f - (r * (1.0f - spread) + spread);
}

bool IPR_PathTracker::Step(float step, ZQK_Particle& p) {
  const float d = speedFactor * step * (speed != nullptr ? speed->result : 0.0f);
  p.values[0] += d;
  return cursor->Advance(d, Lateral(p, width), p.position, p.velocity);
}

float IPR_PathTracker::GetLifetime() const { return cursor ? cursor->PathLength() : 0.0f; }

bool IPR_PathPoint::Step(float, ZQK_Particle& p) {
  if (!cursor) return false;
  const bool ok = cursor->Seek(p.values[0], Lateral(p, width), p.position, p.velocity);
  p.pathPoint = cursor->Index();
  return ok;
}

bool IPR_IndexedPathPoint::Step(float, ZQK_Particle& p) {
  if (!cursor) return false;
  return PathPointAt(cursor->Samples(), Lateral(p, width), p.pathPoint, p.position, p.velocity);
}

bool IPR_Kinematic::Step(float s, ZQK_Particle& p) {
  // Axis by axis: a = constant force + frame acceleration; position += v s + a s^2 / 2;
  // v += a s.
  const float half = s * s / 2.0f;
  const auto axis = [s, half](float& position, float& velocity, float force, float frame) {
    const float a = force + frame;
    position += velocity * s + a * half;
    velocity += a * s;
  };
  axis(p.position.x, p.velocity.x, p.constantForce.x, p.frameAcceleration.x);
  axis(p.position.y, p.velocity.y, p.constantForce.y, p.frameAcceleration.y);
  axis(p.position.z, p.velocity.z, p.constantForce.z, p.frameAcceleration.z);
  return true;
}

bool IPR_AirResist::Step(float, ZQK_Particle& p) {
  p.frameAcceleration -= p.velocity * k;
  return true;
}

bool IPR_Wind::Step(float, ZQK_Particle& p) {
  p.frameAcceleration += (wind - p.velocity) * strength;
  return true;
}

bool IPR_Color::Step(float, ZQK_Particle& p) {
  const std::vector<COLORREF>& list = colors->colors.value;
  const int count = static_cast<int>(list.size());
  if (count == 0) {
    p.color = kWhite;
    return true;
  }
  const int mode = colors->colorMode.value;
  if (mode == 0) {
    p.color = list[0];
    return true;
  }
  float t = colors->randomPhase.value != 0 ? phase : p.values[0] / p.Lifetime();
  t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  if (mode == 1) {
    if (count < 2) {
      p.color = list[0];
      return true;
    }
    const COLORREF a = list[0], b = list[1];
    p.color = BlendChannel(Channel(a, 0), Channel(b, 0), t) |
              BlendChannel(Channel(a, 8), Channel(b, 8), t) << 8 |
              BlendChannel(Channel(a, 16), Channel(b, 16), t) << 16;
    return true;
  }
  const float nearest = std::nearbyint(static_cast<float>(count - 1) * t);  // ties to even
  p.color = list[std::clamp(static_cast<int>(nearest), 0, count - 1)];
  return true;
}

bool IPR_Increment::Step(float, ZQK_Particle& p) {
  if (remaining <= 0.0f || !(p.values[0] > lastAge)) return true;
  const float d = std::fabs(rate * (p.values[0] - lastAge));
  lastAge = p.values[0];
  p.values[index] += std::copysign(std::min(remaining, d), rate);
  remaining -= d;
  return true;
}

bool IPR_IncrementM::Step(float, ZQK_Particle& p) {
  const float x = p.values[0];
  float c;
  if (endAge < x) {
    c = endValue;
  } else {
    c = startValue;
    if (x > startAge) c += (endValue - c) * (startAge - x) / (startAge - endAge);
  }
  p.factors[index] *= c;
  return true;
}

bool IPR_Harmonic::Step(float, ZQK_Particle& p) {
  p.factors[index] *= std::cos(p.values[0] * frequency + phase) * amplitude + base;
  return true;
}

IPR_Perlin::IPR_Perlin(float frequency, ZQK_Particle& p, int factor_index, float amplitude,
                       float base_value)
    : index(factor_index), base(base_value), noiseAmplitude(amplitude * 0.5f) {
  const int seed = base::Rand() % 32767;
  noise.persistence = 0.5;
  noise.frequency = frequency;
  noise.octaves = 3;
  noise.offset = seed * seed + 2;
  Step(0.0f, p);
}

bool IPR_Perlin::Step(float step, ZQK_Particle& p) {
  time += step;
  p.factors[index] *= base + noiseAmplitude * static_cast<float>(PerlinNoise2D(noise, time, 0.0));
  return true;
}

void IPR_InteractionRoutine::SetCondition(RoutineCondition* condition_object) {
  condition = VQ_SafePtr<RoutineCondition>(condition_object);
}

void IPR_InteractionRoutine::SetAction(RoutineAction* action_object) {
  action = VQ_SafePtr<RoutineAction>(action_object);
}

bool IPR_InteractionRoutine::Step(float step, ZQK_Particle& p) {
  if (!condition || !action || !condition->Test(step, p)) return true;
  ZQK_ParticleHandle none;
  return action->Perform(p, none);
}

bool PRC_OR::Test(float step, ZQK_Particle& p) {
  for (auto& c : conditions)
    if (c && c->Test(step, p)) return true;
  return false;
}

bool PRC_CrossLine::Test(float, ZQK_Particle& p) {
  const base::Vec3 c = DisplacedCentre(p);
  return A * c.x + B * c.y + C < 0.0f;
}

PRC_CrossQuad::PRC_CrossQuad(const MediaQuad& quad, ZQK_ParticlePool* pool) : PRC_OR(pool) {
  const base::Vec3 edges[4][2] = {{quad.c0.value, quad.c2.value},
                                  {quad.c2.value, quad.c3.value},
                                  {quad.c3.value, quad.c1.value},
                                  {quad.c1.value, quad.c0.value}};
  conditions.reserve(4);
  for (const auto& e : edges) {
    const float x1 = e[0].x, y1 = e[0].y, x2 = e[1].x, y2 = e[1].y;
    conditions.push_back(ZQK_ParticlePool::MakeAs<RoutineCondition, PRC_CrossLine>(
        pool, y1 - y2, x2 - x1, x1 * y2 - y1 * x2));
  }
}
