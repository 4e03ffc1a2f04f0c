// Picks the decoder by the file's signature (never by a file name, which a scene may get wrong).
#include "gfx/image/PictureDecoder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace gfx {

// Turns a file or a block of bytes into a picture by matching its leading bytes and handing all of
// them to one decoder. DecodePictureFile loads the file and calls DecodePicture, which calls
// SniffPictureFile and then dispatches. Bytes that match nothing are treated as TGA, so an
// unrecognised file fails, if it does, inside that decoder.
PictureFile SniffPictureFile(std::span<const uint8_t> b) {
  auto starts = [&](const char* magic, size_t n) {
    // The length test comes first so that memcmp stays inside a buffer shorter than the signature.
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return PictureFile::Png;
  if (starts("\xFF\xD8\xFF", 3)) return PictureFile::Jpg;
  if (starts("DDS ", 4)) return PictureFile::Dds;
  if (starts("BM", 2)) return PictureFile::Bmp;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureFile::Gif;
  if (starts("#?RADIANCE", 10) || starts("#?RGBE", 6)) return PictureFile::Hdr;
  if (b.size() >= 3 && b[0] == 'P' && (b[1] == '5' || b[1] == '6') &&
      (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t'))
    return PictureFile::Ppm;
  return PictureFile::Tga;
}

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                     std::string* error) {
  const PictureFile file = SniffPictureFile(bytes);
  switch (file) {
    case PictureFile::Png: return DecodePng(bytes, limits, error);
    case PictureFile::Jpg: return DecodeJpeg(bytes, limits, error);
    case PictureFile::Dds: return DecodeDds(bytes, limits, error);
    // The sniffed type goes along because DecodeWithStb uses it to pick its data checks and to
    // prefix its errors.
    default: return DecodeWithStb(bytes, file, limits, error);
  }
}

std::optional<Picture> DecodePictureFile(const std::string& path, const PictureLimits& limits,
                                         std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives an empty vector and ends as "TGA: no data".
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return DecodePicture(bytes, limits, error);
}

}  // namespace gfx
