// The texture-creation rules on the CPU; see TextureImage.h for the table.
#include "gfx/image/TextureImage.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>

#include "gfx/image/Dxt.h"
#include "gfx/image/Resample.h"

namespace gfx {
namespace {

// Turns a decoded picture and a request into the finished levels of a texture, without touching a
// device. Format, size and level count are settled first, and any refusal happens there. File
// levels that already fit are taken over unchanged; the remaining ones are made as 8-bit B, G, R,
// A pixels, each scaled from the level above and converted to the target format only when stored.
// ToBgra and FromBgra are the two ends of that path, so their channel layouts must stay in step.
// Empty textures use the same rounding helpers but carry no pixels.
bool IsBump(PixelFormat f) { return f == PixelFormat::V8U8 || f == PixelFormat::V16U16; }

bool CanProduce(PixelFormat f) {
  switch (f) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8:
    case PixelFormat::V8U8:
    case PixelFormat::V16U16:
    case PixelFormat::DXT1:
    case PixelFormat::DXT3:
    case PixelFormat::DXT5: return true;
    default: return false;
  }
}

// Settles one side. With a source side of 100, kDefault or 0 gives 128, while kDefaultNonPow2 or
// kFromFile gives 100. Limits and block rounding are applied later by the caller.
uint32_t ResolveSide(uint32_t requested, uint32_t source) {
  if (requested == kDefault || requested == 0) return NextPowerOfTwo(source);
  if (requested == kDefaultNonPow2 || requested == kFromFile) return source;
  return requested;
}

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Powers of two pass unchanged, so sides of 1 and 2 stay below a whole block; other values go up
// to a multiple of 4, as 5 to 8 or 102 to 104.
uint32_t RoundForBlocks(uint32_t v) { return IsPowerOfTwo(v) ? v : (v + 3) / 4 * 4; }

struct Bgra {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> px;
};

Bgra CropInto(const Bgra& src, uint32_t w, uint32_t h) {
  // The zero fill matters: whatever the source does not cover stays transparent black.
  Bgra out{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
  const uint32_t cw = std::min(w, src.width), ch = std::min(h, src.height);
  for (uint32_t y = 0; y < ch; ++y)
    std::memcpy(&out.px[size_t(y) * w * 4], &src.px[size_t(y) * src.width * 4], size_t(cw) * 4);
  return out;
}

Bgra Nearest(const Bgra& src, uint32_t w, uint32_t h) {
  Bgra out{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (uint32_t y = 0; y < h; ++y) {
    // Samples at pixel centres: reducing 4 rows to 2 picks rows 1 and 3. The quotient stays below
    // the source height because 2y+1 is less than 2h, and the 64-bit products cannot overflow for
    // 32-bit sides.
    const uint32_t sy = uint32_t((uint64_t(y) * 2 + 1) * src.height / (uint64_t(h) * 2));
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t sx = uint32_t((uint64_t(x) * 2 + 1) * src.width / (uint64_t(w) * 2));
      std::memcpy(&out.px[(size_t(y) * w + x) * 4], &src.px[(size_t(sy) * src.width + sx) * 4], 4);
    }
  }
  return out;
}

// Straight (not premultiplied) per-channel resampling, edges clamped.
Bgra Resample(const Bgra& src, uint32_t w, uint32_t h, stbir_filter filter) {
  Bgra out{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  // A stride of 0 tells the library that rows are tightly packed. Alpha is filtered like the other
  // three channels, and the linear colour space means no gamma conversion.
  stbir_resize_uint8_generic(src.px.data(), int(src.width), int(src.height), 0, out.px.data(),
                             int(w), int(h), 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                             filter, STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

// The box filter at exactly half the size on each side that shrinks (a power-of-two mip
// chain): each pixel the rounded mean of its 2x2 (or 2x1, 1x2) block.
bool IsExactHalf(const Bgra& src, uint32_t w, uint32_t h) {
  // A side of 1 must stay 1. An odd side such as 5 going to 2 has no whole pairs, so it fails here
  // and takes the general box filter.
  const bool wx = (src.width == 1 && w == 1) || (src.width % 2 == 0 && w == src.width / 2);
  const bool hy = (src.height == 1 && h == 1) || (src.height % 2 == 0 && h == src.height / 2);
  return wx && hy;
}

// Requires sizes that passed IsExactHalf, since the neighbour reads are not bounds checked. A side
// of 1 gets an offset of 0, which switches off both the doubling of the coordinate and the
// neighbour in that direction.
Bgra HalveBox(const Bgra& src, uint32_t w, uint32_t h) {
  Bgra out{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  const size_t dx = src.width > 1 ? 4 : 0;                       // bytes to the right neighbour
  const size_t dy = src.height > 1 ? size_t(src.width) * 4 : 0;  // bytes to the one below
  const uint32_t n = (dx ? 2u : 1u) * (dy ? 2u : 1u);
  const uint32_t shift = n == 4 ? 2 : n == 2 ? 1 : 0;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = &src.px[size_t(dy ? y * 2 : y) * src.width * 4];
    uint8_t* o = &out.px[size_t(y) * w * 4];
    for (uint32_t x = 0; x < w; ++x, o += 4) {
      const uint8_t* p = row + size_t(dx ? x * 2 : x) * 4;
      for (int c = 0; c < 4; ++c) {
        uint32_t sum = p[c];
        if (dx) sum += p[dx + c];
        if (dy) sum += p[dy + c];
        if (dx && dy) sum += p[dx + dy + c];
        // Adding half the count rounds to nearest: 10, 11, 12 and 13 sum to 46, plus 2 is 48,
        // shifted by 2 gives 12.
        o[c] = uint8_t((sum + (n >> 1)) >> shift);
      }
    }
  }
  return out;
}

Bgra Scale(const Bgra& src, uint32_t w, uint32_t h, uint32_t filter, bool is_mip) {
  // Comes before the filter is looked at, so an equal size is a plain copy under every filter.
  if (src.width == w && src.height == h) return src;
  // kDefault is tested before masking, because its low byte would otherwise read as type 255. Type
  // 3, type 4 and unlisted values all end in the triangle filter, for mip levels too.
  const uint32_t type = filter == kDefault ? (is_mip ? 5u : 4u) : (filter & 0xFF);
  switch (type) {
    case 1: return CropInto(src, w, h);
    case 2: return Nearest(src, w, h);
    case 5:
      if (IsExactHalf(src, w, h)) return HalveBox(src, w, h);
      return Resample(src, w, h, STBIR_FILTER_BOX);
    default: return Bgra{w, h, ResampleTriangle(src.px, src.width, src.height, w, h)};
  }
}

// Takes the picture by value so that the 32-bit formats can reuse its buffer instead of copying
// it.
std::vector<uint8_t> FromBgra(PixelFormat format, Bgra src) {
  const size_t n = size_t(src.width) * src.height;
  switch (format) {
    case PixelFormat::A8R8G8B8: return std::move(src.px);
    case PixelFormat::X8R8G8B8: {
      std::vector<uint8_t> out = std::move(src.px);
      uint8_t* p = out.data();
      for (size_t i = 0; i < n; ++i) p[i * 4 + 3] = 255;
      return out;
    }
    case PixelFormat::A8: {
      std::vector<uint8_t> out(n);
      for (size_t i = 0; i < n; ++i) out[i] = src.px[i * 4 + 3];
      return out;
    }
    case PixelFormat::V8U8: {  // biased U in red, V in green (see ToBgra)
      std::vector<uint8_t> out(n * 2);
      for (size_t i = 0; i < n; ++i) {
        // Undoes the bias of ToBgra modulo 256: 200 becomes 72, and 28 becomes 156, which is -100
        // as a signed byte.
        out[i * 2 + 0] = uint8_t(src.px[i * 4 + 2] - 128);
        out[i * 2 + 1] = uint8_t(src.px[i * 4 + 1] - 128);
      }
      return out;
    }
    case PixelFormat::V16U16: {
      std::vector<uint8_t> out(n * 4, 0);
      for (size_t i = 0; i < n; ++i) {
        // Only the high byte of each little-endian 16-bit component is written; the low bytes keep
        // the zero from the allocation, as the working pixels hold just 8 bits per channel.
        out[i * 4 + 1] = uint8_t(src.px[i * 4 + 2] - 128);
        out[i * 4 + 3] = uint8_t(src.px[i * 4 + 1] - 128);
      }
      return out;
    }
    default: return EncodeDxt(format, src.width, src.height, src.px);
  }
}

}  // namespace

// Gives 1 for 0 and leaves exact powers alone. The bound in the loop stops at 0x80000000, since
// one more shift would make p zero and the loop would never end.
uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Counts halvings of the longer side down to 1: 256x64 gives 9 levels.
uint32_t FullMipChain(uint32_t width, uint32_t height) {
  uint32_t n = 1;
  for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++n;
  return n;
}

std::vector<uint8_t> ToBgra(PixelFormat format, const PictureLevel& level) {
  const size_t n = size_t(level.width) * level.height;
  if (IsCompressed(format)) return DecodeDxt(format, level.width, level.height, level.bytes);
  // A level with too few bytes becomes all transparent black, which keeps the copies below from
  // reading past its end.
  if (level.bytes.size() < LevelBytes(format, level.width, level.height))
    return std::vector<uint8_t>(n * 4, 0);
  if (format == PixelFormat::A8R8G8B8) return level.bytes;
  std::vector<uint8_t> out(n * 4, 0);
  if (format == PixelFormat::X8R8G8B8) {
    std::memcpy(out.data(), level.bytes.data(), n * 4);
    uint8_t* p = out.data();
    for (size_t i = 0; i < n; ++i) p[i * 4 + 3] = 255;
    return out;
  }
  for (size_t i = 0; i < n; ++i) {
    uint8_t* o = &out[i * 4];
    switch (format) {
      case PixelFormat::A8R8G8B8: std::memcpy(o, &level.bytes[i * 4], 4); break;
      case PixelFormat::X8R8G8B8:
        std::memcpy(o, &level.bytes[i * 4], 3);
        o[3] = 255;
        break;
      case PixelFormat::A8: o[3] = level.bytes[i]; break;
      case PixelFormat::V8U8:  // signed U, V biased into red, green
        o[2] = uint8_t(level.bytes[i * 2] + 128);
        o[1] = uint8_t(level.bytes[i * 2 + 1] + 128);
        o[3] = 255;
        break;
      case PixelFormat::V16U16:
        o[2] = uint8_t(level.bytes[i * 4 + 1] + 128);
        o[1] = uint8_t(level.bytes[i * 4 + 3] + 128);
        o[3] = 255;
        break;
      default: break;
    }
  }
  return out;
}

std::optional<TextureImage> BuildTextureImage(const Picture& picture, const TextureRequest& req,
                                              std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<TextureImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (picture.levels.empty() || picture.Width() == 0 || picture.Height() == 0)
    return fail("empty picture");
  const uint32_t sw = picture.Width(), sh = picture.Height();
  TextureImage image;
  image.info.width = sw;
  image.info.height = sh;
  image.info.mip_levels = uint32_t(picture.levels.size());
  image.info.format = picture.format;
  image.info.file = picture.file;

  const uint32_t requested_format = static_cast<uint32_t>(req.format);
  // The format field may carry the number kFromFile instead of a real format, hence the comparison
  // as an integer.
  image.format = (req.format == PixelFormat::Unknown || requested_format == kFromFile)
                     ? picture.format
                     : req.format;
  if (!CanProduce(image.format))
    return fail(std::string("unsupported texture format ") + PixelFormatName(image.format));
  // Bump data converts only to the other bump format; signed offsets and colours are never mixed.
  if (IsBump(image.format) != IsBump(picture.format))
    return fail(std::string("cannot convert ") + PixelFormatName(picture.format) + " to " +
                PixelFormatName(image.format));

  std::string why;
  if (!CheckPictureSize(sw, sh, req.limits, &why)) return fail(why);
  uint32_t w = ResolveSide(req.width, sw), h = ResolveSide(req.height, sh);
  // A picture within the limit whose rounded size is not is fitted to the limit.
  if (sw <= req.limits.max_dimension) w = std::min(w, req.limits.max_dimension);
  // The clamp also lowers a side the caller gave explicitly. With a limit of 3000, a side of 2100
  // rounds up to 4096 and ends at 3000.
  if (sh <= req.limits.max_dimension) h = std::min(h, req.limits.max_dimension);
  // Rounding follows the clamp and can raise a side again, so the check below has to see this
  // final size.
  if (IsCompressed(image.format)) w = RoundForBlocks(w), h = RoundForBlocks(h);
  // Swaps the first eight characters of the reason for "texture "; the reason must be at least
  // that long, or substr throws.
  if (!CheckPictureSize(w, h, req.limits, &why)) return fail("texture " + why.substr(8));

  const uint32_t full = FullMipChain(w, h);
  uint32_t levels = req.mip_levels;
  if (levels == kDefault || levels == 0) levels = full;
  else if (levels == kFromFile) levels = uint32_t(picture.levels.size());
  levels = std::min(levels, full);

  // Levels the file already holds in the right size and format are used as they are.
  size_t kept = 0;
  // A colour key rules out reuse because it changes pixels. Reuse stops at the first level that
  // does not fit: a 256x256 file with 3 good levels and a full chain of 9 leaves 6 to generate.
  if (image.format == picture.format && w == sw && h == sh && req.color_key == 0) {
    for (; kept < levels && kept < picture.levels.size(); ++kept) {
      const PictureLevel& l = picture.levels[kept];
      if (l.width != std::max(1u, w >> kept) || l.height != std::max(1u, h >> kept) ||
          l.bytes.size() != LevelBytes(image.format, l.width, l.height))
        break;
      image.levels.push_back(l);
    }
  }
  if (kept == levels) return image;

  Bgra current;
  bool store_current = false;  // `current` is a level of the texture, not yet stored
  if (kept > 0) {
    const PictureLevel& last = picture.levels[kept - 1];
    // This level is already in the image, so it serves only as the source for the next one and
    // store_current stays false.
    current = {last.width, last.height, ToBgra(picture.format, last)};
  } else {
    Bgra source{sw, sh, ToBgra(picture.format, picture.levels[0])};
    if (req.color_key != 0) {
      // Byte order matches the pixels: blue is the low byte. Alpha takes part in the match, so an
      // X8R8G8B8 picture, whose alpha is read as 255, matches only keys with 0xFF on top. Keying
      // precedes scaling because filtered pixels would no longer equal the key.
      const uint8_t key[4] = {uint8_t(req.color_key), uint8_t(req.color_key >> 8),
                              uint8_t(req.color_key >> 16), uint8_t(req.color_key >> 24)};
      for (size_t i = 0; i < source.px.size(); i += 4)
        if (std::memcmp(&source.px[i], key, 4) == 0) std::memset(&source.px[i], 0, 4);
    }
    current = w == sw && h == sh ? std::move(source) : Scale(source, w, h, req.filter, false);
    store_current = true;
    // Level 0 counts as done although it is still waiting in current, so the loop starts at level
    // 1.
    kept = 1;
  }
  // Each level is stored once the next one was made from it, so its pixels move, not copy.
  auto store = [&] {
    const uint32_t lw = current.width, lh = current.height;
    image.levels.push_back({lw, lh, FromBgra(image.format, std::move(current))});
  };
  for (size_t i = kept; i < levels; ++i) {
    Bgra next = Scale(current, std::max(1u, w >> i), std::max(1u, h >> i), req.mip_filter, true);
    // Must follow the scaling, because store moves the pixels out of current. Scaling from these
    // unencoded pixels also keeps DXT loss from building up from level to level.
    if (store_current) store();
    current = std::move(next);
    store_current = true;
  }
  // The last level has no successor to trigger its storing, and a one-level texture skips the loop
  // altogether.
  if (store_current) store();
  return image;
}

TextureShape ResolveEmptyTexture(uint32_t width, uint32_t height, uint32_t mip_levels,
                                 PixelFormat format, const PictureLimits& limits) {
  TextureShape s;
  s.format = format == PixelFormat::Unknown ? PixelFormat::A8R8G8B8 : format;
  auto side = [&](uint32_t v) {
    // The special values are replaced before the clamp, which would otherwise turn these huge
    // numbers into the limit instead of 256.
    if (v == 0 || v == kDefault || v == kDefaultNonPow2 || v == kFromFile) v = 256;
    v = std::min(v, limits.max_dimension);
    if (IsCompressed(s.format)) v = RoundForBlocks(v);
    return v;
  };
  s.width = side(width);
  s.height = side(height);
  const uint32_t full = FullMipChain(s.width, s.height);
  s.levels = (mip_levels == 0 || mip_levels == kDefault) ? full : std::min(mip_levels, full);
  return s;
}

}  // namespace gfx
