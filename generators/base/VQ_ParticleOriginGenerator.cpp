// The origin generator and its particles' callbacks (see VQ_ParticleOriginGenerator.h).
#include "generators/base/VQ_ParticleOriginGenerator.h"

#include "base/Math.h"

bool VQ_OriginParticle::AddCallback(VQ_OriginCallback::Function function, float k0, float k1) {
  if (callbackCount >= kMaxCallbacks) return false;
  callbacks[callbackCount++] = VQ_OriginCallback{function, k0, k1};
  return true;
}

void OriginMove(VQ_OriginParticle& p, float dt, const VQ_OriginCallback&) {
  p.position += p.velocity * dt + p.acceleration * (dt * dt * 0.5f);
  p.velocity += p.acceleration * dt;
}

void OriginGrow(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry) {
  p.size += entry.k0 * dt;
}

void OriginFadeIn(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry) {
  if (p.lifeLeft > entry.k1) p.opacity += entry.k0 * dt;
}

void OriginFadeOut(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry) {
  if (p.lifeLeft < entry.k1) p.opacity -= entry.k0 * dt;
}

void OriginSpin(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry) {
  const base::Matrix turn = base::MatrixRotationZ(dt * base::kPi * entry.k0 / 180.0f);
  p.axisU = base::Vec3TransformCoord(p.axisU, turn);
  p.axisV = base::Vec3TransformCoord(p.axisV, turn);
}

VQ_ParticleOriginGenerator::VQ_ParticleOriginGenerator() {
  lifetime.SetScale(0.04f, 0.0f);
  emitterSpeed.SetScale(0.02f, 0.0f);
  emitterSpeed.SetValue(1, nullptr);
}

bool VQ_ParticleOriginGenerator::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_ParticleOriginGenerator", kVersion);
  ar->Write(lifetime.value);
  ar->Write(rate.value);
  ar->Write(size.value);
  ar->Write(direction.value);
  ar->Write(direction.spread.value);
  ar->Write(emitterSpeed.value);
  return VQ_StaticGenerator::Write(ar);
}

bool VQ_ParticleOriginGenerator::Read(VQ_Archive& ar, int32_t version) {
  uint32_t life = 0, per_second = 0, sz = 0, degrees = 0, spread = 0, speed = 0;
  ar->Read(life);
  ar->Read(per_second);
  ar->Read(sz);
  ar->Read(degrees);
  if (version >= 2) ar->Read(spread);
  ar->Read(speed);
  lifetime.SetValue(life, nullptr);
  rate.value = per_second;
  size.value = sz;
  direction.value = degrees;
  direction.UpdateVectors();
  direction.spread.value = spread;
  emitterSpeed.SetValue(speed, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_StaticGenerator::Read(ar, base_version);
}

VQ_OriginParticle VQ_ParticleOriginGenerator::NewParticle() {
  VQ_OriginParticle p;
  p.lifeLeft = lifetime.result;
  p.position = centre.value;
  p.velocity = direction.RandomDirection() * 100.0f;
  return p;
}

void VQ_ParticleOriginGenerator::StepOriginParticles(float step) {
  size_t kept = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    VQ_OriginParticle& p = particles[i];
    p.lifeLeft -= step;
    for (int c = 0; c < p.callbackCount; ++c) {
      const VQ_OriginCallback& entry = p.callbacks[static_cast<size_t>(c)];
      if (entry.function != nullptr) entry.function(p, step, entry);
    }
    if (p.lifeLeft < 0.0f) continue;
    if (kept != i) particles[kept] = p;
    ++kept;
  }
  particles.resize(kept);
}

void VQ_ParticleOriginGenerator::Update(double time, VQ_ParticlesObj*) {
  emitterSpeed.AdvanceClock(time);
  const float step = static_cast<float>(emitterSpeed.step);
  StepOriginParticles(step);
  EmitOriginParticles(step);
}

void VQ_ParticleOriginGenerator::EmitOriginParticles(float step) {
  backlog += step;
  const ZQK_Timing* timeline = timing.Current();
  const double v = timeline != nullptr ? static_cast<double>(timeline->GetValue()) : 0.0;
  const double per_second = v * static_cast<double>(rate.value);
  // Nothing can be emitted: the time passing is not kept, so a later rise does not release it
  // all at once.
  if (!(per_second > 0.0)) {
    backlog = 0.0;
    return;
  }
  const double interval = 1.0 / per_second;
  while (backlog > interval) {
    if (particles.size() >= kMaxParticles) {
      NoteListFull();
      backlog = 0.0;
      break;
    }
    backlog -= interval;
    particles.push_back(NewParticle());
  }
}
