// Our own DDS reader. Layout: "DDS ", a 124-byte header, an optional 20-byte extension header
// (FourCC "DX10"), then the levels of a 2D texture from the largest down, rows packed. DXT
// blocks are kept as they are (uploaded compressed); formats the device has are kept; other
// uncompressed layouts are converted through their channel masks. Cube maps, volumes and
// arrays are refused. Every size is checked against the bytes present before it is read.
#include <algorithm>
#include <cstring>

#include "gfx/image/PictureDecoder.h"

namespace gfx {
namespace {

// Tested against the flags word at file offset 8. The kPf values belong to the pixel-format flags
// at offset 80 and the kCaps2 values to the word at offset 112.
constexpr uint32_t kHeaderFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kPfBumpDuDv = 0x80000;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

// Assembles a little-endian word byte by byte, so neither host byte order nor alignment matters.
// There is no bounds check: the caller must know that at + 4 bytes are present.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// How the file's pixels become ours.
struct Layout {
  // Doubles as the switch in DecodeDds: Unknown means the masks below are used, any other value
  // means they are ignored.
  PixelFormat stored = PixelFormat::Unknown;  // the bytes are copied as they are
  // else converted through masks into A8R8G8B8 / X8R8G8B8:
  uint32_t bits = 0, r = 0, g = 0, b = 0, a = 0;
  // The r mask alone then feeds all three colour channels.
  bool luminance = false;
  bool swap_rb = false;  // 32-bit R, G, B, A bytes: copied with red and blue exchanged
};

// Position of the lowest set bit, for example 5 for 0x7E0. The zero test ends the loop for an
// empty mask, which gives 0.
int Shift(uint32_t mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++s;
  return s;
}

// Scales a masked field to 0..255. With mask 0xF800 a field of 16 gives 16 * 255 / 31 = 131, and
// 31 gives 255. The product is 64-bit because a wide mask times 255 overflows 32 bits. An absent
// mask returns 0 before the division, where max would be 0.
uint8_t Channel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  const int s = Shift(mask);
  const uint32_t max = mask >> s;
  return uint8_t(uint64_t((value & mask) >> s) * 255 / max);
}

// Returns false so that ReadLayout can report and leave in one statement. A null error pointer
// drops the message.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = "DDS: " + why;
  return false;
}

// Leaves the layout untouched when the format number is not listed, and the caller then refuses
// the file.
bool FromDxgi(uint32_t dxgi, Layout* layout) {
  switch (dxgi) {
    case 71: case 72: layout->stored = PixelFormat::DXT1; return true;  // BC1
    case 74: case 75: layout->stored = PixelFormat::DXT3; return true;  // BC2
    case 77: case 78: layout->stored = PixelFormat::DXT5; return true;  // BC3
    case 87: case 91: layout->stored = PixelFormat::A8R8G8B8; return true;  // B8G8R8A8
    case 88: case 93: layout->stored = PixelFormat::X8R8G8B8; return true;  // B8G8R8X8
    case 28: case 29: layout->stored = PixelFormat::A8R8G8B8, layout->swap_rb = true; return true;
    case 65: layout->stored = PixelFormat::A8; return true;
    default: return false;
  }
}

// Fills the layout from the pixel-format block and moves data_at only when the extension header is
// present. The caller must have checked for 128 bytes and preset data_at to the end of the plain
// header.
bool ReadLayout(std::span<const uint8_t> b, size_t* data_at, Layout* layout, std::string* error) {
  const uint32_t pf_flags = U32(b, 80), fourcc = U32(b, 84), bits = U32(b, 88);
  const uint32_t rm = U32(b, 92), gm = U32(b, 96), bm = U32(b, 100), am = U32(b, 104);
  if (pf_flags & kPfFourCC) {
    if (fourcc == MakeFourCC('D', 'X', 'T', '1')) layout->stored = PixelFormat::DXT1;
    // DXT2 and DXT4 are the premultiplied forms; their blocks read as DXT3 and DXT5.
    else if (fourcc == MakeFourCC('D', 'X', 'T', '2') || fourcc == MakeFourCC('D', 'X', 'T', '3'))
      layout->stored = PixelFormat::DXT3;
    else if (fourcc == MakeFourCC('D', 'X', 'T', '4') || fourcc == MakeFourCC('D', 'X', 'T', '5'))
      layout->stored = PixelFormat::DXT5;
    else if (fourcc == 21 || fourcc == 22 || fourcc == 28 || fourcc == 60 || fourcc == 64)
      layout->stored = static_cast<PixelFormat>(fourcc);  // Direct3D format numbers
    else if (fourcc == MakeFourCC('D', 'X', '1', '0')) {
      // DecodeDds has guaranteed only the first 128 bytes, so the 20 further ones are checked
      // before they are read.
      if (b.size() < 148) return Fail(error, "extension header truncated");
      const uint32_t dxgi = U32(b, 128), dimension = U32(b, 132), misc = U32(b, 136);
      const uint32_t array = U32(b, 140);
      // An array size of 0 is let through like 1.
      if (dimension != 3 || (misc & 0x4) != 0 || array > 1)
        return Fail(error, "only 2D textures are supported");
      if (!FromDxgi(dxgi, layout))
        return Fail(error, "unsupported DXGI format " + std::to_string(dxgi));
      *data_at = 148;
    } else {
      // The fifth byte terminates the string. Unprintable bytes become '?' to keep the log line
      // readable, while a zero byte inside the code simply ends the text early.
      char cc[5] = {char(fourcc), char(fourcc >> 8), char(fourcc >> 16), char(fourcc >> 24), 0};
      for (char& c : cc)
        if (c != 0 && (c < 32 || c > 126)) c = '?';
      return Fail(error, std::string("unsupported FourCC '") + cc + "'");
    }
    return true;
  }
  // Convert steps through whole bytes and gathers at most four of them into 32 bits, so other
  // pixel sizes can't be handled.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(error, "unsupported bit count " + std::to_string(bits));
  // The largest value a pixel can hold, 0xFFFF for 16 bits. A mask above it would select bits that
  // Convert never loads.
  const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
  if (rm > limit || gm > limit || bm > limit || am > limit)
    return Fail(error, "channel mask wider than the pixel");
  layout->bits = bits;
  if (pf_flags & kPfBumpDuDv) {
    if (bits == 16 && rm == 0xFF && gm == 0xFF00) layout->stored = PixelFormat::V8U8;
    else if (bits == 32 && rm == 0xFFFF && gm == 0xFFFF0000) layout->stored = PixelFormat::V16U16;
    else return Fail(error, "unsupported bump-map layout");
    return true;
  }
  // The alpha mask counts only when a flag announces alpha. Otherwise it is treated as 0, which
  // later means opaque.
  const uint32_t alpha = (pf_flags & (kPfAlphaPixels | kPfAlpha)) ? am : 0;
  if ((pf_flags & kPfAlpha) && !(pf_flags & (kPfRgb | kPfLuminance))) {
    if (bits == 8 && am == 0xFF) {
      layout->stored = PixelFormat::A8;
      return true;
    }
    // The colour masks stay 0, so the converted picture is black with the file's alpha.
    layout->a = alpha;
    return alpha != 0 ? true : Fail(error, "alpha picture without an alpha mask");
  }
  if (pf_flags & kPfLuminance) {
    layout->luminance = true;
    layout->r = rm;
    layout->a = alpha;
    return rm != 0 ? true : Fail(error, "luminance picture without a mask");
  }
  if (!(pf_flags & kPfRgb)) return Fail(error, "no pixel layout");
  // These masks describe B, G, R, A bytes in memory, the order Convert would produce, so the
  // pixels can be copied directly.
  if (bits == 32 && rm == 0xFF0000 && gm == 0xFF00 && bm == 0xFF) {
    layout->stored = alpha == 0xFF000000u ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
    // With any other alpha mask the shortcut is abandoned: stored is set back to Unknown below and
    // the pixels go through the masks.
    if (alpha == 0xFF000000u || alpha == 0) return true;
  }
  layout->stored = PixelFormat::Unknown;
  layout->r = rm, layout->g = gm, layout->b = bm, layout->a = alpha;
  // One mask is enough; a channel without one converts to 0.
  if ((rm | gm | bm) == 0) return Fail(error, "colour picture without masks");
  return true;
}

// Converts one level of masked pixels into B, G, R, A bytes.
void Convert(const Layout& layout, const uint8_t* in, uint32_t w, uint32_t h, uint8_t* out) {
  // The caller guarantees w * h * step input bytes and w * h * 4 output bytes.
  const uint32_t step = layout.bits / 8;
  for (size_t i = 0; i < size_t(w) * h; ++i, in += step, out += 4) {
    uint32_t v = 0;
    // Low byte first: 0x11, 0x22, 0x33 become 0x332211, the form the masks apply to.
    for (uint32_t k = 0; k < step; ++k) v |= uint32_t(in[k]) << (8 * k);
    if (layout.luminance) {
      out[0] = out[1] = out[2] = Channel(v, layout.r);
    } else {
      out[0] = Channel(v, layout.b);
      out[1] = Channel(v, layout.g);
      out[2] = Channel(v, layout.r);
    }
    out[3] = layout.a != 0 ? Channel(v, layout.a) : 255;
  }
}

}  // namespace

// Validates the header, settles the layout, then reads the levels in order. A failure at any
// point, even in the last small level, discards the whole picture. The error text is written only
// on failure.
std::optional<Picture> DecodeDds(std::span<const uint8_t> b, const PictureLimits& limits,
                                 std::string* error) {
  // Covers the magic and the 124-byte header, and with them every fixed-offset read here and in
  // ReadLayout up to the extension header.
  if (b.size() < 128) {
    Fail(error, "file too short for the header, expected 128 bytes but got " +
                    std::to_string(b.size()));
    return std::nullopt;
  }
  if (std::memcmp(b.data(), "DDS ", 4) != 0) {
    Fail(error, "bad magic");
    return std::nullopt;
  }
  if (U32(b, 4) != 124 || U32(b, 76) != 32) {
    Fail(error, "bad header size");
    return std::nullopt;
  }
  const uint32_t flags = U32(b, 8), height = U32(b, 12), width = U32(b, 16);
  const uint32_t caps2 = U32(b, 112);
  if (caps2 & (kCaps2CubeMap | kCaps2Volume)) {
    Fail(error, "cube maps and volumes are not supported");
    return std::nullopt;
  }
  std::string why;
  // Done before level sizes are computed or buffers allocated from the file's dimensions.
  if (!CheckPictureSize(width, height, limits, &why)) {
    Fail(error, why);
    return std::nullopt;
  }
  size_t at = 128;
  Layout layout;
  if (!ReadLayout(b, &at, &layout, error)) return std::nullopt;

  // Counts halvings down to 1: a longest side of 5 gives 5, 2, 1, so three levels. Capping levels
  // to this also keeps the shifts by i below 32.
  uint32_t full_chain = 1;
  for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++full_chain;
  uint32_t levels = (flags & kHeaderFlagMipCount) ? U32(b, 28) : 1;
  if (levels == 0) levels = 1;
  if (levels > full_chain) levels = full_chain;  // writers round oddly; extra levels ignored

  Picture picture;
  picture.file = PictureFile::Dds;
  const bool convert = layout.stored == PixelFormat::Unknown;
  picture.format = convert ? (layout.a != 0 ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8)
                           : layout.stored;
  for (uint32_t i = 0; i < levels; ++i) {
    PictureLevel level;
    // The shorter side reaches 1 first and stays there: 8x2 is followed by 4x1, 2x1 and 1x1.
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    // Size in the file, not in memory: a 24-bit pixel takes three bytes here and four after
    // conversion.
    const size_t size = convert ? size_t(level.width) * level.height * (layout.bits / 8)
                                : LevelBytes(layout.stored, level.width, level.height);
    // The offset never passes the end, since it starts behind a checked header and grows only
    // after this test. So the subtraction can't wrap, as at + size could.
    if (size > b.size() - at) {
      Fail(error, "level " + std::to_string(i) + " truncated at offset " + std::to_string(at) +
                      ": expected " + std::to_string(size) + " bytes but got " +
                      std::to_string(b.size() - at));
      return std::nullopt;
    }
    if (convert) {
      level.bytes.resize(size_t(level.width) * level.height * 4);
      Convert(layout, b.data() + at, level.width, level.height, level.bytes.data());
    } else {
      level.bytes.assign(b.data() + at, b.data() + at + size);
      if (layout.swap_rb)
        for (size_t k = 0; k + 3 < level.bytes.size(); k += 4)
          std::swap(level.bytes[k], level.bytes[k + 2]);
    }
    // Advances by the stored size, so the next level starts right behind this one without padding.
    at += size;
    picture.levels.push_back(std::move(level));
  }
  return picture;
}

}  // namespace gfx
