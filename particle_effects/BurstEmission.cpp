// The burst and splash families' shared emission and attach steps.
#include "particle_effects/BurstEmission.h"

#include <algorithm>
#include <climits>

namespace particle_effects {

float TimelineValue(const ZQK_RenderObjData& object) {
  const ZQK_Timing* timeline = object.timing.Current();
  return timeline != nullptr ? timeline->GetValue() : 1.0f;
}

int TimelineState(const ZQK_RenderObjData& object) {
  const ZQK_Timing* timeline = object.timing.Current();
  return timeline != nullptr ? timeline->GetState() : ZQK_Timing::kOn;
}

int BurstBirths(const ZQK_RenderObjData& object, unsigned int count, int64_t& emitted,
                ZQK_ParticlePool& pool) {
  if (TimelineState(object) == ZQK_Timing::kOff) emitted = 0;
  const float n = TimelineValue(object) * static_cast<float>(count) - static_cast<float>(emitted);
  if (!(n >= 1.0f)) return 0;
  // n is at most a count of 2^32: whole in 64 bits, then held to the pool's room, so a burst of
  // four billion fires once (up to the cap) and then counts as done.
  const auto whole = static_cast<int64_t>(n);
  emitted += whole;
  return pool.Clamp(static_cast<int>(std::min<int64_t>(whole, INT_MAX)));
}

void AttachWithOneLayer(ZQK_ParticleSystemCtrl& system, ZQK_ParticleSystemMech* render) {
  system.appearance.flags |= ZQK_ParticleAppearance::kWaves;
  system.ZQK_ParticleSystemCtrl::AttachMech(render);
  system.quadsWithSteps = true;  // births only join the back
  render->SetLayerCount(1);
  render->SetQuadCount(0, 0);
}

}  // namespace particle_effects
