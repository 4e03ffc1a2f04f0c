// Double-buffered render target with a spare.
#include "scene/resources/ZQK_RenderTarget.h"

#include <utility>

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"

ZQK_RenderTarget::~ZQK_RenderTarget() {
  ReleaseTextures();
  savedRenderTarget.Reset();
  savedDepthStencil.Reset();
}

bool ZQK_RenderTarget::Create(int w, int h) {
  width = w;
  height = h;
  if (w <= 0 || h <= 0) return false;
  ReleaseTextures();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return false;
  targets[0] = device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1,
                                     gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8,
                                     gfx::Pool::Default);
  if (!targets[0]) return false;
  CreateRenderTexture(targets[1], w, h, gfx::kUsageRenderTarget);
  CreateRenderTexture(spare, w, h, gfx::kUsageRenderTarget);
  if (!targets[1] || !spare) return false;
  current = targets[index == 1 ? 1 : 0];
  gfx::SurfaceDesc desc;
  if (current->GetLevelDesc(0, &desc) == gfx::Result::Ok) {
    width = static_cast<int>(desc.width);
    height = static_cast<int>(desc.height);
  }
  return true;
}

void ZQK_RenderTarget::CreateWithCopy(const VQ_Texture& source, int w, int h) {
  Create(w, h);
  if (!source) return;
  width = w;
  height = h;
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || !current) return;
  const auto from = source->GetSurfaceLevel(0);
  const auto to = current->GetSurfaceLevel(0);
  if (from && to) device->CopySurface(from.Get(), nullptr, to.Get(), nullptr, gfx::CopyFilter::Triangle);
}

void ZQK_RenderTarget::ReleaseTextures() {
  current.Reset();
  targets[0].Reset();
  targets[1].Reset();
  spare.Reset();
}

void ZQK_RenderTarget::SetCurrent(int i) {
  index = i;
  if (i == 0 || i == 1) current = targets[i];
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || !current) return;
  const auto level = current->GetSurfaceLevel(0);
  device->SetRenderTarget(0, level.Get());
}

VQ_Texture* ZQK_RenderTarget::SwapWithSpare(bool clear) {
  const int other = ((index + 1) % 2 + 2) % 2;
  if (clear) {
    if (index == 0 || index == 1) {
      targets[index].Swap(spare);
      SetCurrent(index);
      if (gfx::Device* device = GetResourceDevice()) {
        device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000, 1.0f, 0);
      }
    }
  } else {
    targets[other].Swap(spare);
  }
  return &targets[other];
}

void ZQK_RenderTarget::BeginRender(const ZQK_RenderTarget& source) {
  savedRenderTarget.Reset();
  savedDepthStencil.Reset();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  savedRenderTarget = device->GetRenderTarget(0);
  savedDepthStencil = device->GetDepthStencilSurface();
  if (source.current) {
    const auto level = source.current->GetSurfaceLevel(0);
    device->SetRenderTarget(0, level.Get());
  }
  device->SetDepthStencilSurface(nullptr);
}

void ZQK_RenderTarget::EndRender() {
  gfx::Device* device = GetResourceDevice();
  if (device != nullptr) {
    if (savedRenderTarget) device->SetRenderTarget(0, savedRenderTarget.Get());
    device->SetDepthStencilSurface(savedDepthStencil.Get());
  }
  savedRenderTarget.Reset();
  savedDepthStencil.Reset();
}
