// Small pieces the stream, vortex, ray and rain systems share: the timeline's value as a rate
// factor, areas laid out over the scene, and the unit random draw.
#pragma once

#include "scene/objects/ZQK_RenderObjData.h"
#include "scene/params/GeometryParams.h"

namespace streams {

// The current timeline's value (1 without a timeline).
float TimelineValue(const ZQK_RenderObjData& object);
// MediaQuad::SetFromSize of fraction x the thread's render-context scene, centred on it (a
// degenerate quad at the origin without a context).
void FitToScene(MediaQuad& quad, float fraction);
// Swaps corners 0 and 1 and corners 2 and 3 (stored without notifying).
void TurnUpsideDown(MediaQuad& quad);
// rand() / 32767: one draw of the process's random stream.
float Unit();

}  // namespace streams
