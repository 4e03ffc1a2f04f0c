// Renders a pass into a texture of its own (default pool, so it is released on device loss
// and made again on reset through the document's losable registry). The owner sets the size.
//
// `Light` is the 2D light drawn through: it provides BeginTarget(width, height, mode) and
// EndTarget(), which push and pop the view for drawing into an off-screen target.
#pragma once

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "scene/resources/ZQK_LosableObj.h"

// Saves render target 0 and the depth-stencil surface, and puts them back.
struct ZQK_SavedTargets {
  // Releases what an earlier Save kept, then keeps the device's current surfaces.
  void Save(gfx::Device& device);
  // Puts the kept surfaces back (when there are any) and releases them.
  void Restore(gfx::Device& device);
  void Release();

  gfx::Ptr<gfx::Surface> savedRenderTarget;
  gfx::Ptr<gfx::Surface> savedDepthStencil;
};

// Level 0 of the texture becomes render target 0, with no depth-stencil surface.
void SetTextureTarget(gfx::Device& device, const VQ_Texture& texture);

class ZQK_PrerenderSurface : public ZQK_LosableObj {
 public:
  ZQK_PrerenderSurface() = default;
  // A copy has the same size and no texture until its first reset.
  ZQK_PrerenderSurface(const ZQK_PrerenderSurface& other)
      : ZQK_LosableObj(other), width(other.width), height(other.height) {}
  ZQK_PrerenderSurface& operator=(const ZQK_PrerenderSurface&) = delete;
  ~ZQK_PrerenderSurface() override;

  void OnLostDevice() override;
  // Makes the texture again at width x height.
  void OnResetDevice() override;
  void OnResize() override {}

  // Draws into the texture from now on: the light's view is set for it (mode 3), and it is
  // cleared to transparent black.
  template <class Light>
  void BeginRender(Light& target) {
    gfx::Device* device = GetResourceDevice();
    if (device == nullptr) return;
    saved_.Save(*device);
    SetTextureTarget(*device, texture);
    target.BeginTarget(width, height, 3);
    device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000, 1.0f, 0);
  }
  // Back to the saved target; returns the texture drawn.
  template <class Light>
  VQ_Texture EndRender(Light& target) {
    if (gfx::Device* device = GetResourceDevice()) saved_.Restore(*device);
    target.EndTarget();
    return texture;
  }

  int width = 0;
  int height = 0;
  VQ_Texture texture;

 private:
  ZQK_SavedTargets saved_;
};
