// The blur surface's textures and device-loss handling (the passes are in the header).
#include "host/render/ZQK_BlurSurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "gfx/Log.h"
#include "host/render/ZQK_RenderContext.h"

namespace {

void OnReductionChanged(ZQK_BlurSurface* surface) { surface->CreateTextures(); }

int ReducedSize(int full, unsigned keep) {
  const double size = std::trunc(static_cast<double>(static_cast<unsigned>(std::max(full, 0))) *
                                 keep / 100.0);
  return std::max(1, static_cast<int>(size));
}

int TruncateSize(float v) {
  return (v >= 0.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
}

}  // namespace

ZQK_BlurSurface::ZQK_BlurSurface() : reductionControl(&OnReductionChanged, this, &reduction) {}

ZQK_BlurSurface::~ZQK_BlurSurface() {
  textureA.Reset();
  textureB.Reset();
  saved_.Release();
  effect.Reset();
}

int ZQK_BlurSurface::ClampExtraPasses(int extraPasses) {
  if (extraPasses >= 0 && extraPasses <= kMaxExtraPasses) return extraPasses;
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true))
    gfx::Log("blur surface: " + std::to_string(extraPasses) + " extra passes held to 0.." +
             std::to_string(kMaxExtraPasses));
  return std::clamp(extraPasses, 0, kMaxExtraPasses);
}

void ZQK_BlurSurface::CreateTextures() {
  if (fullWidth <= 0 || fullHeight <= 0) {
    textureA.Reset();
    textureB.Reset();
    return;
  }
  const unsigned keep = 100u - std::min(reduction.value, 80u);
  reducedWidth = ReducedSize(fullWidth, keep);
  reducedHeight = ReducedSize(fullHeight, keep);
  CreateRenderTexture(textureA, reducedWidth, reducedHeight, gfx::kUsageRenderTarget);
  CreateRenderTexture(textureB, reducedWidth, reducedHeight, gfx::kUsageRenderTarget);
}

void ZQK_BlurSurface::OnLostDevice() {
  textureA.Reset();
  textureB.Reset();
}

void ZQK_BlurSurface::OnResetDevice() {
  if (fullWidth != 0 && fullHeight != 0) CreateTextures();
}

void ZQK_BlurSurface::OnResize() {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (context == nullptr) return;
  fullWidth = TruncateSize(context->sceneWidth);
  fullHeight = TruncateSize(context->sceneHeight);
  if (fullWidth != 0 && fullHeight != 0) CreateTextures();
}
