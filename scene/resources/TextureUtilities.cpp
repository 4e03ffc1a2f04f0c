// Texture utilities over the resource device.
#include "scene/resources/TextureUtilities.h"

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"

gfx::SurfaceDesc GetBackBufferDesc() {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return {};
  return device->GetBackBufferDesc();
}

gfx::SurfaceDesc GetRenderTargetDesc() {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return {};
  const auto target = device->GetRenderTarget(0);
  return target ? target->Desc() : gfx::SurfaceDesc{};
}

void CreateRenderTexture(VQ_Texture& texture, int w, int h, uint32_t usage) {
  texture.Reset();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr || w <= 0 || h <= 0) return;
  texture = device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, usage,
                                  gfx::Format::A8R8G8B8, gfx::Pool::Default);
}

VQ_Texture CopyTextureToManaged(const VQ_Texture& source, int w, int h, gfx::Format format) {
  gfx::Device* device = GetResourceDevice();
  if (!source || device == nullptr || w <= 0 || h <= 0) return {};
  if (format == gfx::Format::Unknown) format = gfx::Format::A8R8G8B8;
  VQ_Texture copy = device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0,
                                          0, format, gfx::Pool::Managed);
  if (!copy) return {};
  const auto from = source->GetSurfaceLevel(0);
  const auto to = copy->GetSurfaceLevel(0);
  if (from && to) device->CopySurface(from.Get(), nullptr, to.Get(), nullptr, gfx::CopyFilter::Triangle);
  return copy;
}

uint32_t NextPowerOfTwo(uint32_t x) {
  if (x == 0) return 0;
  uint32_t p = 1;
  while (p < x && p != 0x80000000u) p <<= 1;
  return p < x ? 0 : p;
}
