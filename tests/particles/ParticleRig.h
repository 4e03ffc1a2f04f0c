// A test-only particle system (registered by the tests alone, as "TestParticleRig"): particles
// born evenly over a rectangle, each with a kinematic routine, the appearance's set-up with an
// age limit, and one fixed velocity. Its record: the area (12 floats), the rate value (uint32),
// the lifetime (float), the velocity (3 floats), then the system's record.
#pragma once

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

class ParticleRig : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kName[] = u"TestParticleRig";

  ParticleRig() = default;
  ParticleRig(const ParticleRig&) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ParticleRig(*this); }
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  void EmitParticles(float step, ZQK_Newborns& born) override;
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  ZQK_ImitterPair<ZQK_RectImitter, ZQK_EvenImitter> emitter;
  float lifetime = 2.0f;
  base::Vec3 velocity{0.0f, -40.0f, 0.0f};
};

// Registers the rig in the scene-object registry (and the scene classes).
void RegisterParticleRig();
