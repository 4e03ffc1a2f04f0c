// Decoding of picture files from memory into CPU pictures: PNG (libpng), JPEG (libjpeg-turbo),
// BMP, TGA, HDR, PNM and a GIF's first frame (the system's stb_image library), DDS (our own
// reader, which keeps DXT blocks compressed). Every decoder checks the picture's size against
// the limits before it allocates; a broken or refused file gives no picture and a reason.
// Thread-safe: decoders keep no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gfx/image/Picture.h"

namespace gfx {

// The container named by the first bytes; Tga for bytes without a known signature (TGA has
// none), which the TGA decoder then accepts or refuses.
PictureFile SniffPictureFile(std::span<const uint8_t> bytes);

// Decoded pixels are A8R8G8B8 (X8R8G8B8 when the file has no alpha; the alpha bytes are then
// 255) except for DDS, which keeps its own format where the device has it (DXT1/3/5, A8R8G8B8,
// X8R8G8B8, A8, V8U8, V16U16) and converts other layouts to A8R8G8B8 or X8R8G8B8.
// On failure returns nothing and, when error is given, says why (the file type first).
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                     std::string* error = nullptr);

// Reads a whole file and decodes it; a missing or unreadable file is an error like a bad one.
std::optional<Picture> DecodePictureFile(const std::string& path, const PictureLimits& limits,
                                         std::string* error = nullptr);

// The single decoders, for the tests and the fuzzer. Same contract as DecodePicture.
std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                 std::string* error);
std::optional<Picture> DecodeJpeg(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                  std::string* error);
std::optional<Picture> DecodeWithStb(std::span<const uint8_t> bytes, PictureFile file,
                                     const PictureLimits& limits, std::string* error);
std::optional<Picture> DecodeDds(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                 std::string* error);

}  // namespace gfx
