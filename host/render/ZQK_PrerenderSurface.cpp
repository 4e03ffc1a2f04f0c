// Off-screen pass surfaces.
#include "host/render/ZQK_PrerenderSurface.h"

void ZQK_SavedTargets::Save(gfx::Device& device) {
  Release();
  savedRenderTarget = device.GetRenderTarget(0);
  savedDepthStencil = device.GetDepthStencilSurface();
}

void ZQK_SavedTargets::Restore(gfx::Device& device) {
  if (savedRenderTarget) device.SetRenderTarget(0, savedRenderTarget.Get());
  if (savedRenderTarget || savedDepthStencil) device.SetDepthStencilSurface(savedDepthStencil.Get());
  Release();
}

void ZQK_SavedTargets::Release() {
  savedRenderTarget.Reset();
  savedDepthStencil.Reset();
}

void SetTextureTarget(gfx::Device& device, const VQ_Texture& texture) {
  if (texture) {
    const gfx::Ptr<gfx::Surface> level = texture->GetSurfaceLevel(0);
    device.SetRenderTarget(0, level.Get());
  }
  device.SetDepthStencilSurface(nullptr);
}

ZQK_PrerenderSurface::~ZQK_PrerenderSurface() {
  texture.Reset();
  saved_.Release();
}

void ZQK_PrerenderSurface::OnLostDevice() { texture.Reset(); }

void ZQK_PrerenderSurface::OnResetDevice() {
  OnLostDevice();
  CreateRenderTexture(texture, width, height, gfx::kUsageRenderTarget);
}
