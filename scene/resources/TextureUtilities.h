// Small texture utilities shared by the render targets and the player.
#pragma once

#include <cstdint>

#include "gfx/Types.h"
#include "scene/resources/VQ_TextureRecords.h"

// The description of back buffer 0 of the resource device (empty without a device).
gfx::SurfaceDesc GetBackBufferDesc();
// The description of the device's render target 0.
gfx::SurfaceDesc GetRenderTargetDesc();
// Releases the held texture and makes a w x h A8R8G8B8 default-pool texture of one level with
// the given usage (null when that fails).
void CreateRenderTexture(VQ_Texture& texture, int w, int h, uint32_t usage);
// A managed copy of the source at w x h with a full mip chain (level 0 loaded from the source's
// level 0, scaled); null when the source is null.
VQ_Texture CopyTextureToManaged(const VQ_Texture& source, int w, int h, gfx::Format format);
// The smallest power of two not below x (0 gives 0).
uint32_t NextPowerOfTwo(uint32_t x);
