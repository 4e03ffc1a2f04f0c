// The current scene's frame record: the scale from the scene to the back buffer, the picture's
// quad on the back buffer and the scene's size. Each document resource manager keeps one; the
// 2D light rewrites it after every change of view, and effects read it through
// GetCurrentSceneFrame (VQ_DocResManager.h).
#pragma once

#include "scene/resources/VQ_TexQuad.h"

struct VQ_SceneFrame {
  float xScale = 0.0f;
  float yScale = 0.0f;
  VQ_TexQuad quad;
  int width = 0;
  int height = 0;
};
