// Names and sizes of the device's values (see Types.h).
#include "gfx/Types.h"

#include <algorithm>

namespace gfx {

// Turns results and formats into printable names and computes the memory layout of pixel rows.
// FormatBytes gives the unit size, and FormatPitch multiplies it by the pixels or blocks in a row,
// with IsCompressed deciding which.
const char* ResultName(Result r) {
  switch (r) {
    case Result::Ok: return "Ok";
    case Result::InvalidCall: return "InvalidCall";
    case Result::NotAvailable: return "NotAvailable";
    case Result::OutOfMemory: return "OutOfMemory";
    case Result::DeviceLost: return "DeviceLost";
    case Result::DeviceNotReset: return "DeviceNotReset";
    case Result::WasStillDrawing: return "WasStillDrawing";
  }
  return "?";
}

const char* FormatName(Format f) {
  switch (f) {
    case Format::Unknown: return "Unknown";
    case Format::A8R8G8B8: return "A8R8G8B8";
    case Format::X8R8G8B8: return "X8R8G8B8";
    case Format::R5G6B5: return "R5G6B5";
    case Format::A8: return "A8";
    case Format::V8U8: return "V8U8";
    case Format::V16U16: return "V16U16";
    case Format::D24S8: return "D24S8";
    case Format::D24X8: return "D24X8";
    case Format::D16: return "D16";
    case Format::Index16: return "Index16";
    case Format::Index32: return "Index32";
    case Format::VertexData: return "VertexData";
    case Format::Dxt1: return "DXT1";
    case Format::Dxt3: return "DXT3";
    case Format::Dxt5: return "DXT5";
  }
  return "?";
}

bool IsCompressed(Format f) { return f == Format::Dxt1 || f == Format::Dxt3 || f == Format::Dxt5; }

// Index formats are sized too, but VertexData and Unknown return 0, so a pitch computed from them
// is also 0.
uint32_t FormatBytes(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::V16U16:
    case Format::D24S8:
    case Format::D24X8:
    case Format::Index32:
      return 4;
    case Format::R5G6B5:
    case Format::V8U8:
    case Format::D16:
    case Format::Index16:
      return 2;
    case Format::A8:
      return 1;
    case Format::Dxt1:
      return 8;
    case Format::Dxt3:
    case Format::Dxt5:
      return 16;
    default:
      return 0;
  }
}

// Partial blocks round up: a DXT1 row 5 pixels wide needs 2 blocks, 16 bytes. The max only matters
// for width 0, which still counts as one block. Uncompressed rows get no padding.
uint32_t FormatPitch(Format f, uint32_t width) {
  if (IsCompressed(f)) return std::max(1u, (width + 3) / 4) * FormatBytes(f);
  return width * FormatBytes(f);
}

// Counts rows of blocks for compressed formats, so height 10 gives 3. Multiplied by FormatPitch,
// this is the byte size of a level.
uint32_t FormatRows(Format f, uint32_t height) {
  if (IsCompressed(f)) return std::max(1u, (height + 3) / 4);
  return height;
}

}  // namespace gfx
