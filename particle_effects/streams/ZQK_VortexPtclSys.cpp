// The vortex system, its velocity routine and its record.
#include "particle_effects/streams/ZQK_VortexPtclSys.h"

#include <cmath>

#include "base/Random.h"
#include "particle_effects/streams/StreamCommon.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/util/GeometryUtils.h"

using particle_records::ReadI32;
using particle_records::ReadU32;
using particle_records::Store;

ZQK_VortexPtclSys::ZQK_VortexPtclSys() {
  speed.SetScale(2.0f, 0.0f);
  rotation.SetScale(0.01f, 0.0f);
  armTurn.SetScale(2.0f, 0.0f);
  armTurn.SetValue(1, nullptr);
}

void ZQK_VortexPtclSys::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  quadsWithSteps = true;  // births only join the back
  render->SetLayerCount(1);
  if (!keepId) emitter.CenterOnScreen();
}

void ZQK_VortexPtclSys::EmitParticles(float step, ZQK_Newborns& born) {
  // The arm-turn clock has no step of its own: the emission step drives it.
  armTurn.step = step;
  armTurn.total = std::fmod(armTurn.total + static_cast<double>(armTurn.result) * step, 360.0);
  const size_t first = born.size();
  emitter.Emit(*pool, born, rate.Count(streams::TimelineValue(*this) * step, pool->Room()));
  const ParticleCallback<ZQK_VortexPtclSys> setup{&ZQK_VortexPtclSys::InitParticle};
  for (size_t i = first; i < born.size(); ++i) {
    setup.Invoke(*this, born[i]);
    particles.push_back(born[i]);
  }
}

void ZQK_VortexPtclSys::InitParticle(ZQK_Particle& p) {
  float lifetime = static_cast<float>(distance.value) / speed.result;
  if (std::isnan(lifetime)) lifetime = 0.0f;  // distance 0 at speed 0
  appearance.InitParticle(
      p, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstantAge>(pool.Get(), lifetime));
  p.Attach<IPR_Kinematic>(false);
  p.Attach<IPR_VortexVel>(false, *this);
  const float half = static_cast<float>(armDirection.spread.value) * 0.5f;
  float lo = static_cast<float>(armDirection.value) - half;
  float hi = static_cast<float>(armDirection.value) + half;
  if (armTurn.value != 0) {
    const auto turned = static_cast<float>(armTurn.total);
    lo += armTurnReversed.value == 0 ? -turned : turned;
    hi += armTurnReversed.value == 0 ? -turned : turned;
  }
  const unsigned count = arms.value != 0 ? arms.value : 1u;
  const auto k = static_cast<unsigned>(base::Rand()) % count;
  const float arm = static_cast<float>(k) * (360.0f / static_cast<float>(count));
  RandomDirection2D(p.velocity, speed.result, lo + arm, hi + arm);
}

bool IPR_VortexVel::Step(float, ZQK_Particle& p) {
  const base::Vec3 r = p.position - centre->value;
  const float len = base::Vec3Length(r);
  if (!(len > 0.0f)) return true;
  base::Vec3 tangent{r.y, -r.x, 0.0f};
  if (reversed->value != 0) tangent = tangent * -1.0f;
  p.velocity = r * (speed->result / len) - tangent * rotation->result;
  return true;
}

bool ZQK_VortexPtclSys::Read(VQ_Archive& ar, int32_t) {
  rate.rate.SetValue(ReadU32(ar));
  base::Vec3 centre;
  ar->Read(centre.x);
  ar->Read(centre.y);
  ar->Read(centre.z);
  emitter.position.Assign(centre);
  speed.SetValue(ReadU32(ar));
  rotation.SetValue(ReadU32(ar));
  rotationReversed.Assign(ReadI32(ar));
  armDirection.Assign(ReadU32(ar));
  armDirection.UpdateVectors();
  armDirection.spread.Assign(ReadU32(ar));
  arms.Assign(ReadU32(ar));
  Store(armTurn, ReadU32(ar));
  armTurnReversed.Assign(ReadI32(ar));
  distance.Assign(ReadU32(ar));
  return ReadParticleSystemCtrl(ar, *this);
}

bool ZQK_VortexPtclSys::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<uint32_t>(rate.rate.value));
  const base::Vec3 centre = emitter.position.value;
  ar->Write(centre.x);
  ar->Write(centre.y);
  ar->Write(centre.z);
  ar->Write(static_cast<uint32_t>(speed.value));
  ar->Write(static_cast<uint32_t>(rotation.value));
  ar->Write(static_cast<int32_t>(rotationReversed.value));
  ar->Write(static_cast<uint32_t>(armDirection.value));
  ar->Write(static_cast<uint32_t>(armDirection.spread.value));
  ar->Write(static_cast<uint32_t>(arms.value));
  ar->Write(static_cast<uint32_t>(armTurn.value));
  ar->Write(static_cast<int32_t>(armTurnReversed.value));
  ar->Write(static_cast<uint32_t>(distance.value));
  return WriteParticleSystemCtrl(ar, *this);
}
