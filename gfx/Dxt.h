// CPU decoding of DXT1/3/5 block data to A8R8G8B8 (bytes B, G, R, A), for drivers without S3TC
// sampling and for reading compressed pictures on the CPU.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Types.h"

namespace gfx {

// blocks: FormatRows(format, height) rows of FormatPitch(format, width) bytes. Returns
// width * height * 4 bytes, or an empty vector when the data is too short.
std::vector<uint8_t> DecodeDxt(Format format, std::span<const uint8_t> blocks, uint32_t width,
                               uint32_t height);

}  // namespace gfx
