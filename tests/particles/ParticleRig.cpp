#include "tests/particles/ParticleRig.h"

#include "host/classes/SceneClasses.h"
#include "particles/system/ParticleRoutines.h"
#include "scene/params/ParamRecords.h"

void ParticleRig::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(1);
}

void ParticleRig::EmitParticles(float step, ZQK_Newborns& born) {
  const size_t first = born.size();
  emitter.Emit(*pool, born, step);
  for (size_t i = first; i < born.size(); ++i) {
    ZQK_Particle& p = *born[i];
    p.Attach<IPR_Kinematic>(false);
    appearance.InitParticle(
        p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), lifetime));
    p.velocity = velocity;
    particles.push_back(born[i]);
  }
}

bool ParticleRig::Read(VQ_Archive& ar, int32_t) {
  ReadMediaQuad(ar, emitter.geometry.area);
  uint32_t rate = 0;
  ar->Read(rate);
  emitter.counter.rate.SetValue(rate);
  ar->Read(lifetime);
  ar->Read(velocity.x);
  ar->Read(velocity.y);
  ar->Read(velocity.z);
  return ReadParticleSystemCtrl(ar, *this);
}

bool ParticleRig::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, 1);
  WriteMediaQuad(ar, emitter.geometry.area);
  ar->Write(static_cast<uint32_t>(emitter.counter.rate.value));
  ar->Write(lifetime);
  ar->Write(velocity.x);
  ar->Write(velocity.y);
  ar->Write(velocity.z);
  return WriteParticleSystemCtrl(ar, *this);
}

void RegisterParticleRig() {
  RegisterAllSceneClasses();
  RegisterClass<ParticleRig>(SceneObjectRegistry(), ParticleRig::kName);
}
