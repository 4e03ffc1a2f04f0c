// BMP, TGA, HDR, PNM and a GIF's first frame through the system's compiled stb_image. Only
// single-frame entry points are used: the animated-GIF path of that library version writes
// outside its buffer on "restore previous" frames, and the player never needs it (a scene
// stores its GIF frames already split). HDR pixels come tone-mapped to 8 bits.
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "gfx/image/PictureDecoder.h"

namespace gfx {
namespace {

uint32_t Le(std::span<const uint8_t> b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

// A binary PNM header (P5 grey, P6 colour) read as the library reads it: width, height and
// maximum value, each after blanks and '#' comments, the pixels right after the one character
// that ends the maximum value.
struct PnmHeader {
  uint64_t width = 0, height = 0, maxval = 0, channels = 0, pixels_at = 0;
};

std::optional<PnmHeader> ReadPnmHeader(std::span<const uint8_t> b) {
  if (b.size() < 2 || b[0] != 'P' || (b[1] != '5' && b[1] != '6')) return std::nullopt;
  PnmHeader h;
  h.channels = b[1] == '6' ? 3 : 1;
  size_t at = 2;
  const auto blank = [](uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  const auto skip = [&] {
    for (;;) {
      while (at < b.size() && blank(b[at])) ++at;
      if (at >= b.size() || b[at] != '#') return;
      while (at < b.size() && b[at] != '\n' && b[at] != '\r') ++at;
    }
  };
  // Digits past 2^24 only make the number larger than any picture may be, so it stops there
  // (and the product of the three below stays far from overflowing).
  const auto number = [&] {
    uint64_t v = 0;
    for (; at < b.size() && b[at] >= '0' && b[at] <= '9'; ++at)
      v = std::min<uint64_t>(v * 10 + (b[at] - '0'), uint64_t(1) << 24);
    return v;
  };
  skip();
  h.width = number();
  skip();
  h.height = number();
  skip();
  h.maxval = number();
  h.pixels_at = at + 1;
  return h;
}

// The library reads missing pixel data of an uncompressed BMP, TGA or PNM as zeros (or leaves
// it unwritten); such a file is truncated, and we refuse it. Its 16-bit PNM path reads past the
// end of its own buffer, so those files are refused too. Returns the reason, or nothing when
// the pixels are all there.
std::string MissingPixels(std::span<const uint8_t> b, PictureFile file) {
  if (const std::optional<PnmHeader> h = ReadPnmHeader(b)) {
    if (h->maxval > 255) return "16-bit pictures are not supported";
    const uint64_t need = h->pixels_at + h->width * h->height * h->channels;
    if (need > b.size())
      return "pixel data truncated: expected " + std::to_string(need) + " bytes but got " +
             std::to_string(b.size());
    return {};
  }
  if (file == PictureFile::Bmp && b.size() >= 34) {
    const uint64_t offset = Le(b, 10, 4), header = Le(b, 14, 4);
    if (header < 40) return {};  // old OS/2 headers: left to the library
    const int32_t w = int32_t(Le(b, 18, 4)), h = int32_t(Le(b, 22, 4));
    const uint32_t bits = Le(b, 28, 2), compression = Le(b, 30, 4);
    if ((compression != 0 && compression != 3) || w <= 0 || h == 0) return {};
    const uint64_t stride = (uint64_t(w) * bits + 31) / 32 * 4;
    const uint64_t rows = h < 0 ? uint64_t(-int64_t(h)) : uint64_t(h);
    if (offset + stride * rows > b.size())
      return "pixel data truncated: expected " + std::to_string(offset + stride * rows) +
             " bytes but got " + std::to_string(b.size());
  }
  if (file == PictureFile::Tga && b.size() >= 18) {
    const uint32_t type = b[2];
    if (type != 1 && type != 2 && type != 3) return {};  // run-length types: checked by runs
    const uint64_t map = b[1] ? uint64_t(Le(b, 5, 2)) * ((b[7] + 7) / 8) : 0;
    const uint64_t need =
        18 + uint64_t(b[0]) + map + uint64_t(Le(b, 12, 2)) * Le(b, 14, 2) * ((b[16] + 7) / 8);
    if (need > b.size())
      return "pixel data truncated: expected " + std::to_string(need) + " bytes but got " +
             std::to_string(b.size());
  }
  return {};
}

// The library's run-length HDR reader never leaves a scanline whose data holds a copy of 0
// bytes, and reads zeros (copies of 0) past the end of the file: such files would hang the
// loader. The scanlines are walked here first, as the library walks them; flat scanlines (the
// other layout) read a fixed count and are left to it.
std::string BadHdrRuns(std::span<const uint8_t> b) {
  const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
  // The header ends, as the library reads it, at the first line after the signature that is
  // empty or starts with a zero byte; the resolution line follows it.
  size_t end = text.find('\n');  // of the signature line
  size_t start = 0;
  do {
    if (end == std::string_view::npos) return {};
    start = end + 1;
    end = text.find('\n', start);
    if (end == std::string_view::npos) return {};
  } while (end != start && text[start] != '\0');
  start = end + 1;  // the resolution line
  const size_t lineEnd = text.find('\n', start);
  if (lineEnd == std::string_view::npos) return {};
  int height = 0, width = 0;
  const std::string line(text.substr(start, lineEnd - start));
  if (std::sscanf(line.c_str(), "-Y %d +X %d", &height, &width) != 2) return {};
  if (width < 8 || width >= 32768 || height <= 0) return {};
  size_t at = lineEnd + 1;
  for (int row = 0; row < height; ++row) {
    if (at + 4 > b.size()) return "run-length data truncated";
    if (b[at] != 2 || b[at + 1] != 2 || (b[at + 2] & 0x80) != 0) return {};  // flat from here
    if (((int(b[at + 2]) << 8) | b[at + 3]) != width) return {};  // the library refuses it
    at += 4;
    for (int channel = 0; channel < 4; ++channel) {
      for (int x = 0; x < width;) {
        if (at >= b.size()) return "run-length data truncated";
        int count = b[at++];
        if (count > 128) {
          count -= 128;
          ++at;  // the repeated value
        } else {
          at += size_t(count);  // the copied values
        }
        if (count == 0 || count > width - x) return "bad run-length data";
        if (at > b.size()) return "run-length data truncated";
        x += count;
      }
    }
  }
  return {};
}

}  // namespace

std::optional<Picture> DecodeWithStb(std::span<const uint8_t> bytes, PictureFile file,
                                     const PictureLimits& limits, std::string* error) {
  const std::string what = PictureFileName(file);
  auto fail = [&](const std::string& why) -> std::optional<Picture> {
    if (error) *error = what + ": " + why;
    return std::nullopt;
  };
  if (bytes.empty()) return fail("no data");
  if (bytes.size() > size_t(INT_MAX)) return fail("file too large");
  // stb also reads PSD and PIC files, which are no picture types of ours.
  static constexpr uint8_t kPsd[] = {'8', 'B', 'P', 'S'};
  static constexpr uint8_t kPic[] = {0x53, 0x80, 0xF6, 0x34};
  if (bytes.size() >= 4 && (std::memcmp(bytes.data(), kPsd, 4) == 0 ||
                            std::memcmp(bytes.data(), kPic, 4) == 0)) {
    return fail("unsupported picture type");
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
    const char* reason = stbi_failure_reason();
    return fail(reason ? reason : "not a picture");
  }
  std::string why;
  if (!CheckPictureSize(uint64_t(w), uint64_t(h), limits, &why)) return fail(why);
  why = file == PictureFile::Hdr ? BadHdrRuns(bytes) : MissingPixels(bytes, file);
  if (!why.empty()) return fail(why);
  uint8_t* rgba = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (rgba == nullptr) {
    const char* reason = stbi_failure_reason();
    return fail(reason ? reason : "corrupt picture");
  }
  if (!CheckPictureSize(uint64_t(w), uint64_t(h), limits, &why)) {
    stbi_image_free(rgba);
    return fail(why);
  }
  Picture picture;
  picture.file = file;
  picture.format =
      (channels == 2 || channels == 4) ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
  PictureLevel level;
  level.width = uint32_t(w);
  level.height = uint32_t(h);
  level.bytes.resize(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < level.bytes.size(); i += 4) {  // R, G, B, A -> B, G, R, A
    level.bytes[i + 0] = rgba[i + 2];
    level.bytes[i + 1] = rgba[i + 1];
    level.bytes[i + 2] = rgba[i + 0];
    level.bytes[i + 3] = rgba[i + 3];
  }
  stbi_image_free(rgba);
  picture.levels.push_back(std::move(level));
  return picture;
}

}  // namespace gfx
