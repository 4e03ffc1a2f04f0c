// PNG through libpng's simplified reading interface: every colour type, bit depth, palette and
// transparency chunk ends as B, G, R, A bytes. libpng validates the chunks and their checksums;
// we check the size first.
#include <png.h>

#include <cstring>

#include "gfx/image/PictureDecoder.h"

namespace gfx {

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                 std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    if (error) *error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  std::string why;
  if (!CheckPictureSize(image.width, image.height, limits, &why)) {
    if (error) *error = "PNG: " + why;
    png_image_free(&image);
    return std::nullopt;
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;
  Picture picture;
  picture.file = PictureFile::Png;
  picture.format = alpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  PictureLevel level;
  level.width = image.width;
  level.height = image.height;
  level.bytes.resize(size_t(image.width) * image.height * 4);
  if (!png_image_finish_read(&image, nullptr, level.bytes.data(), 0, nullptr)) {
    if (error) *error = std::string("PNG: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  png_image_free(&image);
  picture.levels.push_back(std::move(level));
  return picture;
}

}  // namespace gfx
