// The render context and the thread's slot for it.
#include "host/render/ZQK_RenderContext.h"

#include <cmath>
#include <new>

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"

namespace {

bool Positive(float v) { return v > 0.0f && std::isfinite(v); }

constexpr float kBand = 1000.0f;  // width of a border band in scene units

}  // namespace

ZQK_RenderContext::ZQK_RenderContext()
    : screenMapping(new (std::nothrow) ZQK_ScreenMapping()) {}

ZQK_RenderContext::~ZQK_RenderContext() = default;

void ZQK_RenderContext::SetImageView(const VQ_TexQuad& target, const VQ_TextureInfo& image,
                                     const VQ_TextureInfo& shown, int mode, bool keepSize) {
  const VQ_RectF targetRect{target.corners[0].x, target.corners[1].y,
                            target.corners[3].x - target.corners[0].x,
                            target.corners[2].y - target.corners[1].y};
  const VQ_RectF viewRect{0.0f, 0.0f, static_cast<float>(shown.width),
                          static_cast<float>(shown.height)};
  SetViewRect(targetRect, viewRect, mode);
  sceneWidth = static_cast<float>(image.width);
  sceneHeight = static_cast<float>(image.height);
  if (screenMapping) {
    const auto truncate = [](float v) {
      return (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
    };
    screenMapping->Fit(truncate(targetWidth), truncate(targetHeight), image, mode, keepSize);
  }
}

VQ_RectF ZQK_RenderContext::FitToTarget(float viewW, float viewH, float w, float h, int mode) {
  if (!Positive(viewW) || !Positive(viewH) || !Positive(w) || !Positive(h)) return {};
  const float a = viewH / viewW;
  const float t = h / w;
  const VQ_RectF acrossWidth{0.0f, (h - a * w) / 2.0f, w, a * w};
  const VQ_RectF acrossHeight{(w - h / a) / 2.0f, 0.0f, h / a, h};
  switch (mode) {
    case 1:
      return a <= t ? acrossWidth : acrossHeight;
    case 2:
      return a > t ? acrossWidth : acrossHeight;
    default:
      return {0.0f, 0.0f, w, h};
  }
}

void ZQK_RenderContext::SetViewRect(const VQ_RectF& target, const VQ_RectF& viewRect, int mode) {
  viewWidth = viewRect.width;
  viewHeight = viewRect.height;
  targetWidth = target.width;
  targetHeight = target.height;
  picturePosition = mode;

  const VQ_RectF fitted = FitToTarget(viewWidth, viewHeight, targetWidth, targetHeight, mode);
  hasView_ = Positive(fitted.width) && Positive(fitted.height);

  const gfx::SurfaceDesc rt = GetRenderTargetDesc();
  if (rt.width != 0 && rt.height != 0) {
    projection = base::MatrixOrthoOffCenterLH(0.0f, static_cast<float>(rt.width),
                                              static_cast<float>(rt.height), 0.0f, -5000.0f,
                                              5000.0f);
  }

  if (hasView_) {
    clipX = (targetWidth - fitted.x) * (viewWidth / fitted.width);
    const base::Matrix scale =
        base::MatrixScaling(fitted.width / viewWidth, fitted.height / viewHeight, 1.0f);
    view = scale * base::MatrixTranslation(target.x + fitted.x, target.y + fitted.y, 0.0f);
    localView = scale * base::MatrixTranslation(fitted.x, fitted.y, 0.0f);
    if (!base::MatrixInverse(inverseView, view)) inverseView = base::Matrix::Identity();
  } else {
    // Nothing is visible: everything collapses onto the target's corner, the inverse is
    // meaningless and kept at identity.
    clipX = 0.0f;
    const base::Matrix collapse = base::MatrixScaling(0.0f, 0.0f, 1.0f);
    const float tx = std::isfinite(target.x) ? target.x : 0.0f;
    const float ty = std::isfinite(target.y) ? target.y : 0.0f;
    view = collapse * base::MatrixTranslation(tx, ty, 0.0f);
    localView = collapse;
    inverseView = base::Matrix::Identity();
  }
  WriteBorders();
}

void ZQK_RenderContext::WriteBorders() {
  const float w = std::isfinite(viewWidth) ? viewWidth : 0.0f;
  const float h = std::isfinite(viewHeight) ? viewHeight : 0.0f;
  const base::Vec3 top[4] = {{w + kBand, -kBand, 0}, {w + kBand, 0, 0}, {-kBand, -kBand, 0},
                             {-kBand, 0, 0}};
  const base::Vec3 left[4] = {{-kBand, -kBand, 0}, {0, -kBand, 0}, {-kBand, h + kBand, 0},
                              {0, h + kBand, 0}};
  const base::Vec3 bottom[4] = {{-kBand, h + kBand, 0}, {-kBand, h, 0}, {w + kBand, h + kBand, 0},
                                {w + kBand, h, 0}};
  const base::Vec3 right[4] = {{w + kBand, h + kBand, 0}, {w, h + kBand, 0}, {w + kBand, -kBand, 0},
                               {w, -kBand, 0}};
  borders[kTop].SetCorners(top);
  borders[kLeft].SetCorners(left);
  borders[kBottom].SetCorners(bottom);
  borders[kRight].SetCorners(right);
}

void ZQK_RenderContext::SetWorldZoom(float scale, float offsetX, float offsetY) {
  const float d = viewWidth / 2.0f, e = viewHeight / 2.0f;
  world = base::MatrixTranslation(offsetX * viewWidth, offsetY * viewHeight, 0.0f) *
          base::MatrixTranslation(-d, -e, 0.0f) * base::MatrixScaling(scale, scale, 1.0f) *
          base::MatrixTranslation(d, e, 0.0f);
  if (!base::MatrixInverse(inverseWorld, world)) inverseWorld = base::Matrix::Identity();
}

void ZQK_RenderContext::SetZoom(unsigned sceneW, unsigned sceneH, const float centre[3],
                                float zoom, bool enable) {
  zoomEnabled = enable;
  const float d = viewWidth / 2.0f, e = viewHeight / 2.0f;
  zoomMatrix = base::MatrixTranslation(d - centre[0], e - centre[1], 0.0f) *
               base::MatrixTranslation(-d, -e, 0.0f) * base::MatrixScaling(zoom, zoom, 1.0f) *
               base::MatrixTranslation(d, e, 0.0f);
  parallaxOffset.x = static_cast<float>(sceneW) / 2.0f - centre[0];
  parallaxOffset.y = static_cast<float>(sceneH) / 2.0f - centre[1];
}

base::Matrix& ZQK_RenderContext::ComposeWorld(base::Matrix& out,
                                              const base::Matrix& objectWorld) const {
  if (picturePosition == 3) {
    out = objectWorld;
    return out;
  }
  out = objectWorld * (zoomEnabled ? zoomMatrix : world);
  if (zoomEnabled) out = out * parallaxMatrix;
  return out;
}

void ZQK_RenderContext::SetWorld(const base::Matrix& objectWorld) const {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  base::Matrix m;
  device->SetTransform(gfx::TransformState::World, ComposeWorld(m, objectWorld));
}

void ZQK_RenderContext::SetParallax(float k) {
  parallaxMatrix = base::MatrixTranslation(k * parallaxOffset.x, k * parallaxOffset.y,
                                           k * parallaxOffset.z);
}

float ZQK_RenderContext::ParallaxFactor(unsigned depth) {
  if (depth == 0) return 0.0f;
  return 100.0f / static_cast<float>(depth) - 1.0f;
}

void ZQK_RenderContext::SetParallaxDepth(unsigned depth) { SetParallax(ParallaxFactor(depth)); }

void ZQK_RenderContext::CreateBorders() {
  for (auto& band : borders) band.Set(VQ_RectF{}, 0xFF000000u);
  WriteBorders();
}

void ZQK_RenderContext::DrawBorders() const {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || !hasView_) return;
  device->SetTransform(gfx::TransformState::View, view);
  device->SetTransform(gfx::TransformState::Projection, projection);
  device->SetTransform(gfx::TransformState::World, world);
  device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::kTaDiffuse);
  device->SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::kTaDiffuse);
  for (const auto& band : borders) band.Draw(*device);
  device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::kTaTexture);
}
