// Format tables of the CPU pictures.
#include "gfx/image/Picture.h"

namespace gfx {

// Works out how many bytes a picture level takes and whether a picture is small enough to decode,
// and gives printable names for formats and containers. LevelBytes multiplies RowBytes by
// RowCount, and both switch to units of 4x4 blocks for DXT, so the two must agree on which formats
// count as compressed. The decoders call CheckPictureSize before they allocate pixels. The
// functions keep no state.
const char* PixelFormatName(PixelFormat format) {
  switch (format) {
    case PixelFormat::Unknown: return "UNKNOWN";
    case PixelFormat::A8R8G8B8: return "A8R8G8B8";
    case PixelFormat::X8R8G8B8: return "X8R8G8B8";
    case PixelFormat::A8: return "A8";
    case PixelFormat::V8U8: return "V8U8";
    case PixelFormat::V16U16: return "V16U16";
    case PixelFormat::DXT1: return "DXT1";
    case PixelFormat::DXT3: return "DXT3";
    case PixelFormat::DXT5: return "DXT5";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "?";
}

const char* PictureFileName(PictureFile file) {
  switch (file) {
    case PictureFile::Bmp: return "BMP";
    case PictureFile::Jpg: return "JPEG";
    case PictureFile::Tga: return "TGA";
    case PictureFile::Png: return "PNG";
    case PictureFile::Dds: return "DDS";
    case PictureFile::Ppm: return "PNM";
    case PictureFile::Hdr: return "HDR";
    case PictureFile::Gif: return "GIF";
    case PictureFile::Unknown: return "unknown";
  }
  return "?";
}

bool IsCompressed(PixelFormat format) {
  return format == PixelFormat::DXT1 || format == PixelFormat::DXT3 ||
         format == PixelFormat::DXT5;
}

uint32_t BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::V16U16: return 4;
    case PixelFormat::V8U8: return 2;
    case PixelFormat::A8: return 1;
    default: return 0;
  }
}

size_t RowBytes(PixelFormat format, uint32_t width) {
  // A partly covered block is stored whole, so the width rounds up: 5 pixels take 2 blocks, 16
  // bytes in DXT1 and 32 in DXT3 or DXT5.
  if (format == PixelFormat::DXT1) return size_t((width + 3) / 4) * 8;
  if (IsCompressed(format)) return size_t((width + 3) / 4) * 16;
  return size_t(width) * BytesPerPixel(format);
}

uint32_t RowCount(PixelFormat format, uint32_t height) {
  return IsCompressed(format) ? (height + 3) / 4 : height;
}

size_t LevelBytes(PixelFormat format, uint32_t width, uint32_t height) {
  return RowBytes(format, width) * RowCount(format, height);
}

// The sides are tested before the area, which bounds both factors to 32 bits so that width *
// height cannot overflow 64 bits. Both limits are inclusive: with the defaults, 8192x8192 is
// exactly 67108864 pixels and passes.
bool CheckPictureSize(uint64_t width, uint64_t height, const PictureLimits& limits,
                      std::string* error) {
  std::string why;
  if (width == 0 || height == 0) {
    why = "empty picture (" + std::to_string(width) + "x" + std::to_string(height) + ")";
  } else if (width > limits.max_dimension || height > limits.max_dimension) {
    why = "picture " + std::to_string(width) + "x" + std::to_string(height) +
          " is larger than the device limit " + std::to_string(limits.max_dimension);
  } else if (width * height > limits.max_pixels) {
    why = "picture " + std::to_string(width) + "x" + std::to_string(height) + " has more than " +
          std::to_string(limits.max_pixels) + " pixels";
  } else {
    return true;
  }
  if (error) *error = why;
  return false;
}

}  // namespace gfx
