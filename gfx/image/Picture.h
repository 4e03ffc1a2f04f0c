// Pictures in CPU memory: what the decoders produce and what a texture is filled from. Pixel
// formats carry the Direct3D 9 format numbers so they compare directly with the device's own
// format values; every layout is the one a locked Direct3D 9 level shows (A8R8G8B8 is the bytes
// B, G, R, A; DXT levels are 4x4 blocks, 8 or 16 bytes each). Rows are packed (pitch =
// RowBytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

enum class PixelFormat : uint32_t {
  Unknown = 0,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  A8 = 28,
  V8U8 = 60,
  V16U16 = 64,
  DXT1 = MakeFourCC('D', 'X', 'T', '1'),
  DXT3 = MakeFourCC('D', 'X', 'T', '3'),
  DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// The container a picture came from (D3DXIMAGE_FILEFORMAT numbering, plus GIF/PNM last).
enum class PictureFile : uint32_t {
  Bmp = 0,
  Jpg = 1,
  Tga = 2,
  Png = 3,
  Dds = 4,
  Ppm = 5,
  Hdr = 7,
  Gif = 100,
  Unknown = 0xFFFFFFFF,
};

const char* PixelFormatName(PixelFormat format);
const char* PictureFileName(PictureFile file);

bool IsCompressed(PixelFormat format);
// Bytes per pixel of an uncompressed format, 0 for compressed or unknown ones.
uint32_t BytesPerPixel(PixelFormat format);
// Bytes of one row of pixels (of one row of 4x4 blocks for DXT).
size_t RowBytes(PixelFormat format, uint32_t width);
// Rows of a level: its height, or its height in blocks for DXT.
uint32_t RowCount(PixelFormat format, uint32_t height);
size_t LevelBytes(PixelFormat format, uint32_t width, uint32_t height);

struct PictureLevel {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bytes;  // RowCount rows of RowBytes each
};

// A decoded picture: one level for every file type but DDS, which may carry its mip chain.
struct Picture {
  PictureFile file = PictureFile::Unknown;
  PixelFormat format = PixelFormat::Unknown;
  std::vector<PictureLevel> levels;

  uint32_t Width() const { return levels.empty() ? 0 : levels[0].width; }
  uint32_t Height() const { return levels.empty() ? 0 : levels[0].height; }
};

// Limits every decoder checks before it allocates (pictures come from downloaded files).
struct PictureLimits {
  uint32_t max_dimension = 8192;           // the device's largest texture side
  uint64_t max_pixels = 64ull * 1024 * 1024;  // of level 0 (256 MB as A8R8G8B8)
};

// Checks a size against the limits; on refusal returns false and says why in *error.
bool CheckPictureSize(uint64_t width, uint64_t height, const PictureLimits& limits,
                      std::string* error);

}  // namespace gfx
