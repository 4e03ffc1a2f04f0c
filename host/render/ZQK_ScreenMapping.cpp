// Picture position and screen mapping.
#include "host/render/ZQK_ScreenMapping.h"

#include <cmath>

#include "gfx/Device.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"

ZQK_ScreenMapping::ZQK_ScreenMapping()
    : deviceView(base::MatrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0})) {}

void ZQK_ScreenMapping::Fit(int w, int h, const VQ_TextureInfo& image, int newMode,
                            bool keepSize) {
  mode = newMode;
  imageWidth = image.width;
  imageHeight = image.height;
  if (w <= 0 || h <= 0 || image.width == 0 || image.height == 0) return;

  VQ_TexQuad quad;
  quad.AspectFit(image, w, h);
  fittedLeft = static_cast<int>(quad.corners[0].x);
  fittedTop = static_cast<int>(quad.corners[1].y);
  fittedRight = static_cast<int>(quad.corners[3].x);
  fittedBottom = static_cast<int>(quad.corners[2].y);
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  ratio = (quad.corners[3].x - quad.corners[0].x == fw) ? static_cast<float>(imageWidth) / fw
                                                          : static_cast<float>(imageHeight) / fh;
  float w2 = fw, h2 = fh;
  if (!keepSize) {
    const gfx::SurfaceDesc back = GetBackBufferDesc();
    if (back.width != 0 && back.height != 0) {
      quad.ScaleToBackBuffer(w, h);
      w2 = static_cast<float>(back.width);
      h2 = static_cast<float>(back.height);
    }
  }
  deviceProjection = base::MatrixOrthoOffCenterLH(0.0f, fw, fh, 0.0f, -5000.0f, 5000.0f);

  const float x0 = quad.corners[0].x, y1 = quad.corners[1].y;
  const float fittedW = quad.corners[3].x - x0;
  const float fittedH = quad.corners[0].y - y1;
  scaleX = w2 / fittedW;
  scaleY = h2 / fittedH;
  pictureToTarget = base::MatrixScaling(1.0f / ratio, 1.0f / ratio, 1.0f) *
                    base::MatrixTranslation(x0 / (w2 / fw), y1 / (h2 / fh), 0.0f);

  if (gfx::Device* device = GetResourceDevice()) {
    device->SetTransform(gfx::TransformState::World, deviceWorld);
    device->SetTransform(gfx::TransformState::View, deviceView);
    device->SetTransform(gfx::TransformState::Projection, deviceProjection);
  }

  const float tx = (2.0f * x0 + fittedW) / fittedW;
  const float ty = (2.0f * y1 + fittedH) / fittedH;
  float t = 1.0f, u = 1.0f;
  switch (mode) {
    case 1:
      break;
    case 2:
      t = u = (x0 != 0.0f) ? tx : ty;
      break;
    default:  // 0 and 3: stretch
      t = tx;
      u = ty;
      break;
  }
  SetPictureZoom(0.5f * (1.0f - t) * static_cast<float>(imageWidth) / t,
                 0.5f * (1.0f - u) * static_cast<float>(imageHeight) / u, t, u);
}

void ZQK_ScreenMapping::SetPictureZoom(float offsetX, float offsetY, float t, float u) {
  zoomOffsetX = offsetX;
  zoomOffsetY = offsetY;
  inverseZoomX = 1.0f / t;
  inverseZoomY = 1.0f / u;
  pictureZoom = base::MatrixTranslation(offsetX, offsetY, 0.0f) * base::MatrixScaling(t, u, 1.0f);
}

void ZQK_ScreenMapping::SetFrameZoom(float s, float ox, float oy) {
  if (s == 0.0f || !std::isfinite(s)) s = 1.0f;
  const float f = (1.0f - s) / 2.0f;
  const auto iw = static_cast<float>(imageWidth), ih = static_cast<float>(imageHeight);
  frameOffsetX = f * iw / s + iw * ox;
  frameOffsetY = f * ih / s + ih * oy;
  frameScale = s;
  frameZoom = base::MatrixTranslation(frameOffsetX, frameOffsetY, 0.0f) *
              base::MatrixScaling(s, s, 1.0f);
}

base::Vec2 ZQK_ScreenMapping::ScreenToPicture(float fx, float fy, float w, float h) const {
  return {fx * w * inverseZoomX / frameScale - (zoomOffsetX / frameScale + frameOffsetX),
          fy * h * inverseZoomY / frameScale - (zoomOffsetY / frameScale + frameOffsetY)};
}

void UpdateSceneFrame(const VQ_TexQuad& quad, int viewW, int viewH, int sceneW, int sceneH) {
  if (CurrentDocResManagerSlot() == nullptr) return;  // no document on this thread
  VQ_SceneFrame& frame = GetCurrentSceneFrame();
  const gfx::SurfaceDesc back = GetBackBufferDesc();
  frame.xScale = viewW > 0 ? static_cast<float>(back.width) / static_cast<float>(viewW) : 0.0f;
  frame.yScale = viewH > 0 ? static_cast<float>(back.height) / static_cast<float>(viewH) : 0.0f;
  frame.quad = quad;
  frame.width = sceneW;
  frame.height = sceneH;
}
