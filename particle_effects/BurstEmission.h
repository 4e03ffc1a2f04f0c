// What the burst and splash families share: the timeline's visibility, the births of a burst
// under the pool's cap, the attach step and the hand-over of newborns to a system's set-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "particles/system/ZQK_ParticleSystemCtrl.h"

namespace particle_effects {
// The timeline's visibility and state for an object (always on without a timeline).
float TimelineValue(const ZQK_RenderObjData& object);
int TimelineState(const ZQK_RenderObjData& object);
// n = value x count - emitted in single precision, truncated; when positive it is added to
// `emitted` whole and the births returned are held to the pool's room (logged once). Off
// zeroes `emitted`.
int BurstBirths(const ZQK_RenderObjData& object, unsigned int count, int64_t& emitted,
                ZQK_ParticlePool& pool);
// The attach step of both families: waves on, the system's own attach, one empty layer.
void AttachWithOneLayer(ZQK_ParticleSystemCtrl& system, ZQK_ParticleSystemMech* render);
// Hands every particle of `born` from `first` on to the system's set-up, then appends it to
// the system's particles.
template <class System>
void SetUpNewborns(System& system, void (System::*setup)(ZQK_Particle&), ZQK_Newborns& born,
                   size_t first) {
  const ParticleCallback<System> callback{setup};
  for (size_t i = first; i < born.size(); ++i) {
    callback.Invoke(system, born[i]);
    system.particles.push_back(born[i]);
  }
}
}  // namespace particle_effects
