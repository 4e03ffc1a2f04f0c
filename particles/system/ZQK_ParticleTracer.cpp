// The trail of particles behind the particles of a list.
#include "particles/system/ZQK_ParticleTracer.h"

#include <cmath>

#include "base/Random.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;
using particle_records::Store;

constexpr float kPi = 3.14159265f;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }


}  // namespace

ZQK_ParticleTracer::ZQK_ParticleTracer(ZQK_ParticlePool* owner_pool)
    : pool(owner_pool), trail(ZQK_PoolAllocator<ZQK_ParticleHandle>(owner_pool)) {
  lifetime.SetScale(0.01f, 0.0f);
  circleFactor.SetScale(0.01f, 0.0f);
  velocityFactor.SetScale(0.02f, -1.0f);
}

ZQK_ParticleTracer::ZQK_ParticleTracer(const ZQK_ParticleTracer& other, ZQK_ParticlePool* owner_pool)
    : pool(owner_pool),
      emitter(other.emitter),
      appearance(other.appearance),
      lifetime(other.lifetime),
      circleFactor(other.circleFactor),
      velocityFactor(other.velocityFactor),
      trail(other.trail.begin(), other.trail.end(),
            ZQK_PoolAllocator<ZQK_ParticleHandle>(owner_pool)) {}

ZQK_ParticleTracer::~ZQK_ParticleTracer() {
  newborns.clear();
  trail.clear();
}

void ZQK_ParticleTracer::InitParticle(ZQK_Particle& p, const base::Vec3& centre, float spread) {
  const float L = lifetime.result;
  const float k = velocityFactor.result;
  p.Attach<IPR_Kinematic>(false);
  appearance.InitParticle(
      p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(p.Pool(), L));
  if (k > 0.0f) {
    const float length = spread * Unit();
    const float a = Unit() * 360.0f * kPi / 180.0f;
    const base::Vec3 d{length * std::cos(a), -length * std::sin(a), 0.0f};
    p.velocity = {k * d.x / L, k * d.y / L, 0.0f};
  } else {
    p.velocity = (DisplacedCentre(p) - centre) * (k / L);
  }
  p.values[2] = 0.0f;
}

void ZQK_ParticleTracer::Update(const ZQK_ParticleList& traced, float spread, float step) {
  if (lifetime.result > 0.0f && pool != nullptr) {
    for (const ZQK_ParticleHandle& handle : traced) {
      if (!handle) continue;
      const ZQK_Particle& t = *handle;
      emitter.geometry.position.SetValue(DisplacedCentre(t));
      emitter.geometry.diameter = circleFactor.result * spread * t.values[1];
      newborns.clear();
      emitter.Emit(*pool, newborns, step);
      for (ZQK_ParticleHandle& n : newborns) {
        InitParticle(*n, emitter.geometry.position.value, spread);
        trail.push_back(std::move(n));
      }
      newborns.clear();
    }
  }
  StepParticles(trail, step);
}

void ZQK_ParticleTracer::Read(VQ_Archive& ar) {
  const int32_t version = ReadI32(ar);
  if (version >= 2) {
    const int32_t appearanceVersion = ReadI32(ar);
    zqk_string shape;
    ar->Read(shape);
    appearance.shapeName.Assign(shape);
    appearance.Read(ar, appearanceVersion);
  }
  Store(emitter.counter.rate, ReadU32(ar));
  Store(lifetime, ReadU32(ar));
  if (version == 1) appearance.size.Assign(ReadU32(ar));
  Store(circleFactor, ReadU32(ar));
  Store(velocityFactor, ReadU32(ar));
  if (version <= 3) {
    ReadI32(ar);  // an old switch; trails always feel forces now
    appearance.flags |= ZQK_ParticleAppearance::kForces;
  }
  if (version <= 2) {
    appearance.sizeEnvelope.riseEnd.SetValue(0);
    appearance.sizeEnvelope.fallStart.SetValue(0);
    appearance.opacityEnvelope.riseEnd.SetValue(10);
    appearance.opacityEnvelope.fallStart.SetValue(0);
  }
}

void ZQK_ParticleTracer::Write(VQ_Archive& ar) {
  ar->Write(int32_t{kRecordVersion});
  ar->Write(int32_t{ZQK_ParticleAppearance::kRecordVersion});
  ar->Write(appearance.shapeName.value);
  appearance.Write(ar);
  ar->Write(static_cast<uint32_t>(emitter.counter.rate.value));
  ar->Write(static_cast<uint32_t>(lifetime.value));
  ar->Write(static_cast<uint32_t>(circleFactor.value));
  ar->Write(static_cast<uint32_t>(velocityFactor.value));
}
