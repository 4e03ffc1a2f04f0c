// The texture-creation rules of the picture loader, on the CPU: from a decoded picture and the
// caller's request (size, levels, format, filters, colour key, with the same special values
// the engine passes) to the exact levels a texture is filled with, plus the image information
// the caller gets back. The device upload (TextureLoader) only copies these levels.
//
//   size      kDefault or 0: the picture's size rounded up to powers of two;
//             kDefaultNonPow2 / kFromFile: the picture's size; any other value as given.
//   levels    kDefault or 0: the full chain down to 1x1; kFromFile: the file's levels (1 unless
//             DDS); n: at most the full chain.
//   format    Unknown or kFromFile as format: the file's format; an explicit format is honoured
//             (DXT1/3/5 encoded here).
//   filter    NONE: the picture copied unscaled into the top-left, the rest transparent black
//             (cropped when the texture is smaller); POINT: nearest; LINEAR, TRIANGLE, BOX and
//             kDefault: resampled to fill the texture. Flags above the low byte are ignored.
//   mip filter NONE: each level holds the top-left of the one above, unscaled; else a box
//             filter of the level above.
//   colour key a non-zero A8R8G8B8 value: pixels of exactly that value become transparent black.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gfx/image/Picture.h"

namespace gfx {

constexpr uint32_t kDefault = 0xFFFFFFFF;         // D3DX_DEFAULT
constexpr uint32_t kDefaultNonPow2 = 0xFFFFFFFE;  // D3DX_DEFAULT_NONPOW2
constexpr uint32_t kFromFile = 0xFFFFFFFD;        // D3DX_FROM_FILE

enum class PictureFilter : uint32_t {
  None = 1,
  Point = 2,
  Linear = 3,
  Triangle = 4,
  Box = 5,
};

struct TextureRequest {
  uint32_t width = kDefault;
  uint32_t height = kDefault;
  uint32_t mip_levels = kDefault;
  PixelFormat format = PixelFormat::Unknown;
  uint32_t filter = kDefault;      // PictureFilter value, or kDefault (= TRIANGLE)
  uint32_t mip_filter = kDefault;  // PictureFilter value, or kDefault (= BOX)
  uint32_t color_key = 0;
  PictureLimits limits;
};

// What the picture file held (the caller's "image information").
struct PictureInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
  uint32_t mip_levels = 1;
  PixelFormat format = PixelFormat::Unknown;
  PictureFile file = PictureFile::Unknown;
};

struct TextureImage {
  PixelFormat format = PixelFormat::Unknown;
  std::vector<PictureLevel> levels;
  PictureInfo info;

  uint32_t Width() const { return levels.empty() ? 0 : levels[0].width; }
  uint32_t Height() const { return levels.empty() ? 0 : levels[0].height; }
};

uint32_t NextPowerOfTwo(uint32_t v);
uint32_t FullMipChain(uint32_t width, uint32_t height);

// Applies the rules above. Refuses (no image, reason in *error) a texture larger than the
// limits and a format it cannot produce (the bump formats from a colour picture).
std::optional<TextureImage> BuildTextureImage(const Picture& picture, const TextureRequest& request,
                                              std::string* error = nullptr);

// Size, levels and format of an empty texture made by the creation helper: kDefault or 0 sizes
// give 256, sizes above the limit are clamped to it, kDefault or 0 levels the full chain,
// Unknown format gives A8R8G8B8; DXT sizes are rounded up to multiples of 4.
struct TextureShape {
  uint32_t width = 0, height = 0, levels = 0;
  PixelFormat format = PixelFormat::Unknown;
};
TextureShape ResolveEmptyTexture(uint32_t width, uint32_t height, uint32_t mip_levels,
                                 PixelFormat format, const PictureLimits& limits = {});

// Level 0 of any picture as A8R8G8B8 bytes (DXT decoded; A8 as black with alpha; bump formats
// as their raw bytes spread over B, G).
std::vector<uint8_t> ToBgra(PixelFormat format, const PictureLevel& level);

}  // namespace gfx
