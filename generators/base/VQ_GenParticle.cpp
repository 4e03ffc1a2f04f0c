// The generator particle's rules and the list step (see VQ_GenParticle.h).
#include "generators/base/VQ_GenParticle.h"

#include "base/Random.h"
#include "scene/params/GeometryParams.h"

namespace {

float Unit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

// A component index from a rule; rules are made by generators, but never index outside.
float& Component(VQ_GenParticle& p, int k) {
  return p.c[static_cast<unsigned>(k) < kGenComponentCount ? k : kGenComponentCount - 1];
}

// y is drawn first, then x; both in [-100, 100].
base::Vec3 DrawDriftVelocity() {
  const float y = Unit() * 200.0f - 100.0f;
  const float x = Unit() * 200.0f - 100.0f;
  return {x, y, 0.0f};
}

bool Apply(std::monostate&, float, VQ_GenParticle&) { return true; }

bool Apply(PLifeConst& r, float dt, VQ_GenParticle& p) {
  p.c[kGenLife] += r.rate * dt;
  return p.c[kGenLife] < 1.0f;
}

bool Apply(PAgeConst& r, float dt, VQ_GenParticle& p) {
  p.c[kGenAge] += dt;
  return p.c[kGenAge] < r.limit;
}

bool Apply(PSpin& r, float dt, VQ_GenParticle& p) {
  p.c[kGenAngle] += r.speed * dt;
  return true;
}

bool Apply(PSteady& r, float dt, VQ_GenParticle& p) {
  const float life = p.c[kGenLife];
  if (r.from < life && life < r.to) Component(p, r.k) += r.rate * dt;
  return true;
}

bool Apply(PFade& r, float, VQ_GenParticle& p) {
  if (r.remaining == 0.0f) return true;
  const float age = p.c[kGenAge];
  if (r.start > age) return true;
  if (age >= r.end) {
    Component(p, r.k) += r.remaining;
    r.remaining = 0.0f;
    return true;
  }
  const float delta = (age - r.start) / (r.end - r.start) * r.remaining;
  Component(p, r.k) += delta;
  r.remaining -= delta;
  r.start = age;
  return true;
}

bool Apply(PTwinkle& r, float dt, VQ_GenParticle& p) {
  r.timer += dt;
  if (r.timer <= r.period) return true;
  if (base::Rand() % 3 != 0) {
    Component(p, r.k) = r.base;
    r.timer = 0.0f;
    r.period = Unit() * 2.3f + 0.2f;
  } else {
    Component(p, r.k) = r.base * (Unit() * 0.5f + 1.0f);
    r.period = 0.2f;
    r.timer = 0.0f;
  }
  return true;
}

void Move(base::Vec3& position, base::Vec3& velocity, const base::Vec3& acceleration, float dt,
          float factor) {
  position += (velocity * dt + acceleration * (dt * dt * 0.5f)) * factor;
  velocity += acceleration * dt;
}

bool Apply(PKinetic& r, float dt, VQ_GenParticle& p) {
  Move(p.position, r.velocity, r.acceleration, dt, 1.0f);
  return true;
}

bool Apply(PBrownian& r, float dt, VQ_GenParticle& p) {
  if (r.settings == nullptr || r.settings->region == nullptr) return true;
  const MediaQuad& region = *r.settings->region;
  const float steering = r.settings->steeringTime != nullptr ? *r.settings->steeringTime : 0.0f;
  const float x0 = region.c0.value.x, y0 = region.c0.value.y;
  const float x1 = region.c3.value.x, y1 = region.c3.value.y;
  const base::Vec3 at = p.position;
  const bool inside = x0 <= at.x && at.x <= x1 && y0 <= at.y && at.y <= y1;
  // A steering time of 0 would turn the velocity change into an infinite acceleration: the
  // particle then takes its new velocity at once.
  auto steer_to = [&](base::Vec3 target) {
    if (steering > 0.0f) {
      r.acceleration = (target - r.velocity) * (1.0f / steering);
    } else {
      r.velocity = target;
      r.acceleration = {};
    }
    r.steeringLeft = steering;
  };
  if (inside) {
    r.inside = 1;
  } else {
    const bool still = r.acceleration == base::Vec3{};
    if (r.inside == 1 || still) {
      const base::Vec3 d =
          base::Vec3Normalize({(x0 + x1) * 0.5f - at.x, (y0 + y1) * 0.5f - at.y, -at.z});
      steer_to(d * 100.0f);
    }
    r.inside = 0;
  }
  r.changeTimer -= dt;
  if (r.changeTimer < 0.0f) {
    const float period = r.settings->changePeriod != nullptr ? *r.settings->changePeriod : 0.0f;
    r.changeTimer = period * 0.5f + Unit() * (1.5f * period - period * 0.5f);
    if (r.inside == 1) steer_to(DrawDriftVelocity());
  }
  r.steeringLeft -= dt;
  if (r.steeringLeft < 0.0f) {
    r.steeringLeft = 0.0f;
    r.acceleration = {};
  }
  const float factor = r.settings->speedFactor != nullptr ? *r.settings->speedFactor : 1.0f;
  Move(p.position, r.velocity, r.acceleration, dt, factor);
  return true;
}

}  // namespace

PBrownian::PBrownian(const PBrownianSettings* block) : settings(block) {
  velocity = DrawDriftVelocity();
  changeTimer = Unit() * 4.0f + 1.0f;
}

bool ApplyProcess(PProcess& rule, float dt, VQ_GenParticle& particle) {
  return std::visit([&](auto& r) { return Apply(r, dt, particle); }, rule);
}

bool VQ_GenParticle::AddRule(const PProcess& rule) {
  if (ruleCount >= kMaxRules) return false;
  rules[ruleCount++] = rule;
  return true;
}

bool VQ_GenParticle::Step(float dt) {
  bool alive = true;
  for (int i = 0; i < ruleCount; ++i) alive = ApplyProcess(rules[i], dt, *this) && alive;
  return alive;
}

void StepParticleList(float dt, std::vector<VQ_GenParticle>& list) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!list[i].Step(dt)) continue;
    if (kept != i) list[kept] = list[i];
    ++kept;
  }
  list.resize(kept);
}

void RepointBrownianRules(std::vector<VQ_GenParticle>& list, const PBrownianSettings* from,
                          const PBrownianSettings* to) {
  for (VQ_GenParticle& p : list) {
    for (int i = 0; i < p.ruleCount; ++i) {
      if (auto* drift = std::get_if<PBrownian>(&p.rules[i]); drift && drift->settings == from)
        drift->settings = to;
    }
  }
}

void ReadStoredParticles(VQ_Archive& ar, std::vector<VQ_GenParticle>& list) {
  const uint32_t n = ar->ReadCount(12, "stored particle count");
  list.reserve(list.size() + n);
  for (uint32_t i = 0; i < n; ++i) {
    VQ_GenParticle p;
    ar->Read(p.position.x);
    ar->Read(p.position.y);
    ar->Read(p.position.z);
    list.push_back(p);
  }
}

void WriteStoredParticles(VQ_Archive& ar, const std::vector<VQ_GenParticle>& list) {
  ar->Write(static_cast<int32_t>(list.size()));
  for (const VQ_GenParticle& p : list) {
    ar->Write(p.position.x);
    ar->Write(p.position.y);
    ar->Write(p.position.z);
  }
}
