// DXT block decoding (see Dxt.h).
#include "gfx/Dxt.h"

#include <cstring>

namespace gfx {
namespace {

void Rgb565(uint16_t c, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>(((c >> 11) & 31) * 255 / 31);
  out[1] = static_cast<uint8_t>(((c >> 5) & 63) * 255 / 63);
  out[2] = static_cast<uint8_t>((c & 31) * 255 / 31);
}

// Colour part of a block into rgba[16][4]; opaque: DXT3/5 always use four colours.
void ColorBlock(const uint8_t* b, bool dxt1, uint8_t rgba[16][4]) {
  const uint16_t c0 = static_cast<uint16_t>(b[0] | b[1] << 8);
  const uint16_t c1 = static_cast<uint16_t>(b[2] | b[3] << 8);
  uint8_t pal[4][4];
  Rgb565(c0, pal[0]);
  Rgb565(c1, pal[1]);
  pal[0][3] = pal[1][3] = 255;
  if (c0 > c1 || !dxt1) {
    for (int k = 0; k < 3; ++k) {
      pal[2][k] = static_cast<uint8_t>((2 * pal[0][k] + pal[1][k]) / 3);
      pal[3][k] = static_cast<uint8_t>((pal[0][k] + 2 * pal[1][k]) / 3);
    }
    pal[2][3] = pal[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) {
      pal[2][k] = static_cast<uint8_t>((pal[0][k] + pal[1][k]) / 2);
      pal[3][k] = 0;
    }
    pal[2][3] = 255;
    pal[3][3] = 0;
  }
  const uint32_t bits = static_cast<uint32_t>(b[4] | b[5] << 8 | b[6] << 16) | uint32_t{b[7]} << 24;
  for (int i = 0; i < 16; ++i) std::memcpy(rgba[i], pal[(bits >> (2 * i)) & 3], 4);
}

}  // namespace

std::vector<uint8_t> DecodeDxt(Format format, std::span<const uint8_t> blocks, uint32_t width,
                               uint32_t height) {
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  const uint32_t bsize = format == Format::Dxt1 ? 8 : 16;
  if (!IsCompressed(format) || blocks.size() < uint64_t{bw} * bh * bsize) return {};
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  for (uint32_t by = 0; by < bh; ++by)
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* b = blocks.data() + (static_cast<size_t>(by) * bw + bx) * bsize;
      uint8_t rgba[16][4];
      if (format == Format::Dxt1) {
        ColorBlock(b, true, rgba);
      } else {
        ColorBlock(b + 8, false, rgba);
        if (format == Format::Dxt3) {
          for (int i = 0; i < 16; ++i) {
            const uint8_t nib = (b[i / 2] >> (4 * (i & 1))) & 0xF;
            rgba[i][3] = static_cast<uint8_t>(nib * 17);
          }
        } else {
          uint8_t a[8];
          a[0] = b[0];
          a[1] = b[1];
          if (a[0] > a[1]) {
            for (int k = 1; k < 7; ++k) a[k + 1] = static_cast<uint8_t>(((7 - k) * a[0] + k * a[1]) / 7);
          } else {
            for (int k = 1; k < 5; ++k) a[k + 1] = static_cast<uint8_t>(((5 - k) * a[0] + k * a[1]) / 5);
            a[6] = 0;
            a[7] = 255;
          }
          uint64_t bits = 0;
          for (int k = 0; k < 6; ++k) bits |= uint64_t{b[2 + k]} << (8 * k);
          for (int i = 0; i < 16; ++i) rgba[i][3] = a[(bits >> (3 * i)) & 7];
        }
      }
      for (int i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x >= width || y >= height) continue;
        uint8_t* p = out.data() + (static_cast<size_t>(y) * width + x) * 4;
        p[0] = rgba[i][2];  // B
        p[1] = rgba[i][1];  // G
        p[2] = rgba[i][0];  // R
        p[3] = rgba[i][3];
      }
    }
  return out;
}

}  // namespace gfx
