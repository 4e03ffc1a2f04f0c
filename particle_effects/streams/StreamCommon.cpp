/*
 * Stateless helpers for the particle systems: a timeline's current value as a factor, a rectangle
 * fitted to the scene, an exchange of a quad's edges and a random fraction.
 */
#include "particle_effects/streams/StreamCommon.h"

#include <utility>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"

namespace streams {

float TimelineValue(const ZQK_RenderObjData& object) {
  const ZQK_Timing* timeline = object.timing.Current();
  return timeline != nullptr ? timeline->GetValue() : 1.0f;
}

void FitToScene(MediaQuad& quad, float fraction) {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const float w = context != nullptr ? context->sceneWidth : 0.0f;
  const float h = context != nullptr ? context->sceneHeight : 0.0f;
  quad.SetFromSize(w * fraction, h * fraction, base::Vec3{w * 0.5f, h * 0.5f, 0.0f});
}

void TurnUpsideDown(MediaQuad& quad) {
  // Exchanges edge 2-0 with edge 3-1, so whatever flows from one to the other turns round.
  std::swap(quad.c0.value, quad.c1.value);
  std::swap(quad.c2.value, quad.c3.value);
}

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

}  // namespace streams
