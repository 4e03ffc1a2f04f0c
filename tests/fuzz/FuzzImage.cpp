// libFuzzer target over picture decoding and the texture-creation rules: any bytes go through
// the signature check, the matching decoder and, when they decode, into a power-of-two texture
// with its mip chain (filters and format picked from the input's last bytes).
#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/image/PictureDecoder.h"
#include "gfx/image/TextureImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfx::PictureLimits limits;
  limits.max_dimension = 2048;
  limits.max_pixels = 1u << 20;
  const std::span<const uint8_t> bytes(data, size);
  std::optional<gfx::Picture> picture = gfx::DecodePicture(bytes, limits);
  if (!picture) return 0;
  gfx::TextureRequest request;
  request.limits = limits;
  const uint8_t pick = size > 0 ? data[size - 1] : 0;
  request.filter = 1u + (pick & 3);
  request.mip_filter = (pick & 4) ? uint32_t(gfx::PictureFilter::None) : gfx::kDefault;
  if (pick & 8) request.format = gfx::PixelFormat::DXT1;
  if (pick & 16) request.width = request.height = gfx::kDefaultNonPow2;
  gfx::BuildTextureImage(*picture, request);
  return 0;
}
