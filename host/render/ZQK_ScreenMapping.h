// How the scene's picture lies on the target under the picture-position mode, in the form
// that converts between picture pixels and screen pixels (the glass ball light and the sprite
// objects' screen positions use it). Owned by the render context, refitted on every view
// change.
//
// Picture-position modes: 0 stretch (non-uniform zoom), 1 fit inside with bars (no zoom),
// 2 fill, cropped (uniform zoom), 3 stretch for render-target passes (as 0).
//
// Screen to picture: a point at fractions (fx, fy) of a W x H area lies at picture pixel
//   x = fx * W * inverseZoomX / frameScale - (zoomOffsetX / frameScale + frameOffsetX)
//   y = fy * H * inverseZoomY / frameScale - (zoomOffsetY / frameScale + frameOffsetY).
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "scene/resources/VQ_TexQuad.h"
#include "scene/resources/VQ_TextureRecords.h"

class ZQK_ScreenMapping {
 public:
  ZQK_ScreenMapping();

  // Fits the picture into a w x h target under the mode. keepSize (render-target passes)
  // measures against the target itself instead of the back buffer. Sets the device's WORLD,
  // VIEW and PROJECTION to this mapping's own. A zero target or picture size changes nothing
  // but the mode and picture size, so the mapping stays finite.
  void Fit(int w, int h, const VQ_TextureInfo& image, int mode, bool keepSize);
  // The mode's zoom about the picture centre (t, u: zoom along x and y).
  void SetPictureZoom(float offsetX, float offsetY, float t, float u);
  // Whole-frame zoom s about the picture centre, shifted by (ox, oy) picture sizes. A scale of
  // 0 (or not finite) counts as 1.
  void SetFrameZoom(float s, float ox, float oy);
  // The screen-to-picture conversion above.
  base::Vec2 ScreenToPicture(float fx, float fy, float w, float h) const;

  base::Matrix pictureToTarget = base::Matrix::Identity();
  base::Matrix pictureZoom = base::Matrix::Identity();
  base::Matrix deviceWorld = base::Matrix::Identity();
  base::Matrix deviceView;
  base::Matrix deviceProjection = base::Matrix::Identity();
  float inverseZoomX = 1.0f, inverseZoomY = 1.0f;
  float zoomOffsetX = 0.0f, zoomOffsetY = 0.0f;
  float frameScale = 1.0f;
  float frameOffsetY = 0.0f, frameOffsetX = 0.0f;
  base::Matrix spareMatrix = base::Matrix::Identity();
  base::Matrix frameZoom = base::Matrix::Identity();
  int mode = 1;
  uint32_t imageWidth = 0, imageHeight = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  float ratio = 1.0f;  // picture pixels per target pixel
  int fittedLeft = 0, fittedTop = 0, fittedRight = 0, fittedBottom = 0;
};

// Tells the rest of the engine where the picture lies: the thread's scene frame gets the
// back-buffer scale of the view, the picture's quad on the back buffer and the scene size.
void UpdateSceneFrame(const VQ_TexQuad& quad, int viewW, int viewH, int sceneW, int sceneH);
