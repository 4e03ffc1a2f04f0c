// Picture files into device textures.
#include "gfx/image/TextureLoader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "gfx/image/AssetLog.h"
#include "gfx/image/PictureDecoder.h"

namespace gfx {
namespace {

// Brings pictures from memory or a file into device textures, and creates empty ones. The file
// route reads all bytes and joins the memory route, which lowers the size limit to what the device
// allows, decodes, builds the levels on the CPU and uploads them. Each of those stages leaves its
// reason in one shared string, which is logged once at the end.
TextureRequest WithDeviceLimit(const Device& device, TextureRequest request) {
  const Caps caps = device.GetDeviceCaps();
  const uint32_t side = std::min(caps.maxTextureWidth, caps.maxTextureHeight);
  // The device can only lower the caller's limit: 4096 against a device side of 2048 gives 2048. A
  // reported 0 leaves the limit alone.
  if (side != 0) request.limits.max_dimension = std::min(request.limits.max_dimension, side);
  return request;
}

}  // namespace

Ptr<Texture> UploadTextureImage(Device& device, const TextureImage& image, uint32_t usage,
                                Pool pool, std::string* error) {
  Result result = Result::Ok;
  // The cast relies on PixelFormat and Format using the same numbers.
  Ptr<Texture> texture =
      device.CreateTexture(image.Width(), image.Height(), uint32_t(image.levels.size()), usage,
                           static_cast<Format>(image.format), pool, &result);
  if (!texture) {
    if (error) *error = std::string("texture creation failed: ") + ResultName(result);
    return nullptr;
  }
  for (uint32_t i = 0; i < image.levels.size(); ++i) {
    const PictureLevel& level = image.levels[i];
    LockedRect rect;
    if (Failed(texture->LockRect(i, &rect, nullptr, 0))) {
      if (error) *error = "texture level " + std::to_string(i) + " cannot be locked";
      return nullptr;
    }
    // Rows are copied one at a time because the device's pitch may be larger than the packed row.
    // For DXT a row is a line of 4x4 blocks, so the count comes from RowCount, not the pixel
    // height. The level must hold rows times row bytes; nothing checks that here.
    const size_t row = RowBytes(image.format, level.width);
    const uint32_t rows = RowCount(image.format, level.height);
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(y) * size_t(rect.pitch),
                  level.bytes.data() + size_t(y) * row, row);
    texture->UnlockRect(i);
  }
  return texture;
}

Ptr<Texture> CreateTextureFromMemory(Device& device, std::span<const uint8_t> bytes,
                                     const TextureRequest& request, uint32_t usage, Pool pool,
                                     PictureInfo* info, const std::string& name,
                                     std::string* error) {
  const TextureRequest req = WithDeviceLimit(device, request);
  std::string why;
  std::optional<Picture> picture = DecodePicture(bytes, req.limits, &why);
  Ptr<Texture> texture;
  if (picture) {
    std::optional<TextureImage> image = BuildTextureImage(*picture, req, &why);
    if (image) {
      // Filled before the upload, so the caller has it even if the device then refuses the
      // texture; a failed decode or build leaves it untouched.
      if (info) *info = image->info;
      texture = UploadTextureImage(device, *image, usage, pool, &why);
    }
  }
  if (!texture) {
    AssetLog("picture " + name + ": " + why);
    if (error) *error = why;
  }
  return texture;
}

Ptr<Texture> CreateTextureFromFile(Device& device, const std::string& path,
                                   const TextureRequest& request, uint32_t usage, Pool pool,
                                   PictureInfo* info, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    AssetLog("picture " + path + ": cannot open the file");
    if (error) *error = "cannot open the file";
    return nullptr;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return CreateTextureFromMemory(device, bytes, request, usage, pool, info, path, error);
}

// Failures are reported only through result and the null return; nothing is logged here.
Ptr<Texture> CreateEmptyTexture(Device& device, uint32_t width, uint32_t height,
                                uint32_t mip_levels, uint32_t usage, PixelFormat format,
                                Pool pool, Result* result) {
  PictureLimits limits;
  const Caps caps = device.GetDeviceCaps();
  // The device's sides replace the default limit only if they are smaller, and a width of 0 keeps
  // the default.
  if (caps.maxTextureWidth != 0) limits.max_dimension = std::min(caps.maxTextureWidth, caps.maxTextureHeight);
  const TextureShape s = ResolveEmptyTexture(width, height, mip_levels, format, limits);
  return device.CreateTexture(s.width, s.height, s.levels, usage, static_cast<Format>(s.format),
                              pool, result);
}

}  // namespace gfx
