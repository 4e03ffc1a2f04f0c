// DXT1/3/5 (S3TC) blocks: the CPU decoder used where the device cannot sample compressed
// textures or a compressed picture must be rescaled, and the encoder that honours an explicit
// DXT format (GIF frames are built as DXT1). DXT1 keeps 1-bit alpha: a block with pixels of
// alpha below 128 is written in the three-colour mode with those pixels transparent black.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/image/Picture.h"

namespace gfx {

// blocks must hold LevelBytes(format, width, height) bytes; returns A8R8G8B8 bytes.
std::vector<uint8_t> DecodeDxt(PixelFormat format, uint32_t width, uint32_t height,
                               std::span<const uint8_t> blocks);

// bgra holds width * height A8R8G8B8 pixels; returns LevelBytes(format, width, height) bytes.
std::vector<uint8_t> EncodeDxt(PixelFormat format, uint32_t width, uint32_t height,
                               std::span<const uint8_t> bgra);

}  // namespace gfx
