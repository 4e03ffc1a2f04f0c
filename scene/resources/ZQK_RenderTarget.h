// An off-screen target drawn into in turns: two A8R8G8B8 render-target textures and a spare, one
// of them current. The 2D light's light map and the document's per-object targets use it. The
// textures are default-pool resources: their owner releases them on device loss and makes them
// again on reset (the document resource manager does so for its per-object targets).
#pragma once

#include "gfx/Resource.h"
#include "scene/resources/VQ_TextureRecords.h"

class ZQK_RenderTarget {
 public:
  ZQK_RenderTarget() = default;
  ZQK_RenderTarget(const ZQK_RenderTarget&) = delete;
  ZQK_RenderTarget& operator=(const ZQK_RenderTarget&) = delete;
  ~ZQK_RenderTarget();

  // Makes the three textures at w x h (false when either is 0 or a creation fails); the size
  // then becomes what the device gave the current texture.
  bool Create(int w, int h);
  // Create, then the source's level 0 copied (scaled) into the current texture.
  void CreateWithCopy(const VQ_Texture& source, int w, int h);
  void ReleaseTextures();
  // Makes target i current and render target 0 (i = -1 keeps the current texture).
  void SetCurrent(int i);
  // With clear: the current target and the spare exchange textures, the new one becomes render
  // target 0 and is cleared to transparent black. Without: the other target and the spare
  // exchange textures. Returns the other target's slot.
  VQ_Texture* SwapWithSpare(bool clear);
  // Saves render target 0 and the depth-stencil surface, draws into source's current texture.
  void BeginRender(const ZQK_RenderTarget& source);
  // Restores what BeginRender saved.
  void EndRender();

  VQ_Texture current;
  VQ_Texture targets[2];
  VQ_Texture spare;
  gfx::Ptr<gfx::Surface> savedRenderTarget;
  gfx::Ptr<gfx::Surface> savedDepthStencil;
  int width = 0;
  int height = 0;
  int index = 0;
};
