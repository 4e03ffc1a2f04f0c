// Textures from picture files and memory, and empty textures, with the creation rules of
// TextureImage.h; the device's largest texture side is the size limit. A broken picture gives a
// null texture and one log line naming the picture; the program keeps running.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gfx/Device.h"
#include "gfx/image/TextureImage.h"

namespace gfx {

// The engine's texture-from-memory call. name is for the log line ("slide 3 frame 2.gif").
// info, when given, receives the picture's own size and format.
Ptr<Texture> CreateTextureFromMemory(Device& device, std::span<const uint8_t> bytes,
                                     const TextureRequest& request, uint32_t usage, Pool pool,
                                     PictureInfo* info, const std::string& name,
                                     std::string* error = nullptr);

Ptr<Texture> CreateTextureFromFile(Device& device, const std::string& path,
                                   const TextureRequest& request, uint32_t usage, Pool pool,
                                   PictureInfo* info, std::string* error = nullptr);

// An empty texture (size, levels and format resolved as ResolveEmptyTexture says).
Ptr<Texture> CreateEmptyTexture(Device& device, uint32_t width, uint32_t height,
                                uint32_t mip_levels, uint32_t usage, PixelFormat format,
                                Pool pool, Result* result = nullptr);

// Copies the levels of a built image into a new device texture.
Ptr<Texture> UploadTextureImage(Device& device, const TextureImage& image, uint32_t usage,
                                Pool pool, std::string* error = nullptr);

}  // namespace gfx
