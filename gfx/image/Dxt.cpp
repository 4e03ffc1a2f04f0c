// S3TC block decoding (our own) and encoding (colour endpoints from the system's stb_dxt, with
// the DXT1 transparency and the DXT3 alpha written here).
#include "gfx/image/Dxt.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstring>

namespace gfx {
namespace {

// Plain ints, so that weighted sums and negative differences don't wrap at 8 bits.
struct Rgb {
  int r, g, b;
};

// Fills the low bits with copies of the top ones so that full scale is reached: 31 becomes 248 | 7
// = 255 and 0 stays 0. A plain shift would stop at 248.
Rgb Expand565(uint16_t c) {
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Decodes an 8-byte colour block into 16 B, G, R, A pixels (alpha 255 or, in the DXT1
// three-colour mode, 0 for index 3).
void DecodeColourBlock(const uint8_t* block, bool dxt1, uint8_t out[16][4]) {
  const uint16_t c0 = Read16(block), c1 = Read16(block + 2);
  Rgb p[4];
  p[0] = Expand565(c0);
  p[1] = Expand565(c1);
  bool transparent3 = false;
  // In DXT1 the order of the endpoints selects the mode, so swapping them changes what the indices
  // mean. DXT3 and DXT5 colour blocks use four colours whatever the order. Endpoint channels of
  // 255 and 0 give 170 and 85 in between.
  if (c0 > c1 || !dxt1) {
    p[2] = {(2 * p[0].r + p[1].r) / 3, (2 * p[0].g + p[1].g) / 3, (2 * p[0].b + p[1].b) / 3};
    p[3] = {(p[0].r + 2 * p[1].r) / 3, (p[0].g + 2 * p[1].g) / 3, (p[0].b + 2 * p[1].b) / 3};
  } else {
    p[2] = {(p[0].r + p[1].r) / 2, (p[0].g + p[1].g) / 2, (p[0].b + p[1].b) / 2};
    p[3] = {0, 0, 0};
    transparent3 = true;
  }
  // Two bits per pixel, with the top-left pixel in the lowest bits, then row by row.
  const uint32_t bits = uint32_t(block[4]) | uint32_t(block[5]) << 8 |
                        uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
  for (int i = 0; i < 16; ++i) {
    const int index = (bits >> (2 * i)) & 3;
    out[i][0] = uint8_t(p[index].b);
    out[i][1] = uint8_t(p[index].g);
    out[i][2] = uint8_t(p[index].r);
    out[i][3] = (transparent3 && index == 3) ? 0 : 255;
  }
}

// Writes only the alpha byte, so it must run after DecodeColourBlock, which sets that byte to 255.
void DecodeDxt5Alpha(const uint8_t* block, uint8_t out[16][4]) {
  const int a0 = block[0], a1 = block[1];
  int a[8] = {a0, a1};
  // Endpoint order picks the table. For 255 and 0 there are six steps between, from 218 down to
  // 36. Otherwise there are four, and the last two entries are exact 0 and 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  // The sixteen 3-bit indices fill 48 bits and some straddle bytes, hence one 64-bit word.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i][3] = uint8_t(a[(bits >> (3 * i)) & 7]);
}

// Squared distance, at most 3 * 255 * 255 = 195075. It serves only for comparison, so no root is
// needed.
int Distance(const Rgb& a, int r, int g, int b) {
  return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b);
}

// One DXT1 block from 16 R, G, B, A pixels, with 1-bit alpha.
void EncodeDxt1Block(const uint8_t rgba[64], uint8_t out[8]) {
  int opaque = 0, first_opaque = -1;
  for (int i = 0; i < 16; ++i) {
    // The 128 threshold is repeated in the two loops below; all three must agree on which pixels
    // are opaque.
    if (rgba[i * 4 + 3] >= 128) {
      if (first_opaque < 0) first_opaque = i;
      ++opaque;
    }
  }
  if (opaque == 16) {
    stb_compress_dxt_block(out, rgba, 0, STB_DXT_HIGHQUAL);
    return;
  }
  std::memset(out, 0, 8);
  if (opaque == 0) {  // c0 = c1 = 0, every index 3: all transparent black
    std::memset(out + 4, 0xFF, 4);
    return;
  }
  // Endpoints from the opaque pixels alone (transparent ones replaced by an opaque one).
  uint8_t filled[64];
  std::memcpy(filled, rgba, 64);
  for (int i = 0; i < 16; ++i) {
    if (rgba[i * 4 + 3] < 128) std::memcpy(filled + i * 4, rgba + first_opaque * 4, 4);
  }
  // Only the endpoints of this trial block are kept. Its indices may belong to four-colour mode,
  // where 3 is a colour, so they are chosen anew below.
  uint8_t probe[8];
  stb_compress_dxt_block(probe, filled, 0, STB_DXT_HIGHQUAL);
  uint16_t c0 = Read16(probe), c1 = Read16(probe + 2);
  if (c0 > c1) std::swap(c0, c1);  // three-colour mode needs c0 <= c1
  Rgb p[3] = {Expand565(c0), Expand565(c1), {}};
  p[2] = {(p[0].r + p[1].r) / 2, (p[0].g + p[1].g) / 2, (p[0].b + p[1].b) / 2};
  uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    const uint8_t* px = rgba + i * 4;
    // Index 3 is the transparent entry, so opaque pixels compete only for 0 to 2. On a tie the
    // lower index stays.
    uint32_t index = 3;
    if (px[3] >= 128) {
      index = 0;
      int best = Distance(p[0], px[0], px[1], px[2]);
      for (uint32_t k = 1; k < 3; ++k) {
        const int d = Distance(p[k], px[0], px[1], px[2]);
        if (d < best) best = d, index = k;
      }
    }
    bits |= index << (2 * i);
  }
  out[0] = uint8_t(c0);
  out[1] = uint8_t(c0 >> 8);
  out[2] = uint8_t(c1);
  out[3] = uint8_t(c1 >> 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(bits >> (8 * i));
}

}  // namespace

// Returns tightly packed B, G, R, A rows. Too few block bytes yield a buffer of the full size
// filled with zeros, not an error, so the caller can't tell that from a transparent black picture.
std::vector<uint8_t> DecodeDxt(PixelFormat format, uint32_t width, uint32_t height,
                               std::span<const uint8_t> blocks) {
  std::vector<uint8_t> out(size_t(width) * height * 4, 0);
  // Formats are not validated: anything but DXT1 is read as 16-byte blocks, and anything but DXT3
  // among those as DXT5.
  const size_t block_bytes = format == PixelFormat::DXT1 ? 8 : 16;
  // Partial blocks count as whole ones: a width of 5 needs two per row.
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  if (blocks.size() < size_t(bw) * bh * block_bytes) return out;
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* block = blocks.data() + (size_t(by) * bw + bx) * block_bytes;
      uint8_t px[16][4];
      if (format == PixelFormat::DXT1) {
        DecodeColourBlock(block, true, px);
      } else {
        // The first 8 bytes hold alpha and the last 8 colour. Colour is decoded first because it
        // also writes alpha.
        DecodeColourBlock(block + 8, false, px);
        if (format == PixelFormat::DXT3) {
          for (int i = 0; i < 16; ++i) {
            // The even pixel sits in the low nibble. Multiplying by 17 maps 15 to exactly 255.
            const int nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
            px[i][3] = uint8_t(nibble * 17);
          }
        } else {
          DecodeDxt5Alpha(block, px);
        }
      }
      for (int i = 0; i < 16; ++i) {
        const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Drops the padding pixels of edge blocks, which lie outside the picture.
        if (x < width && y < height) std::memcpy(&out[(size_t(y) * width + x) * 4], px[i], 4);
      }
    }
  }
  return out;
}

// Takes packed B, G, R, A rows, as DecodeDxt returns them. Input that is too short gives zeroed
// blocks of the expected total size.
std::vector<uint8_t> EncodeDxt(PixelFormat format, uint32_t width, uint32_t height,
                               std::span<const uint8_t> bgra) {
  const size_t block_bytes = format == PixelFormat::DXT1 ? 8 : 16;
  const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
  std::vector<uint8_t> out(size_t(bw) * bh * block_bytes, 0);
  if (bgra.size() < size_t(width) * height * 4) return out;
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      uint8_t rgba[64];
      for (int i = 0; i < 16; ++i) {  // edge blocks repeat the last row and column
        // At width 5 the second block asks for columns 4 to 7 and gets column 4 each time, so
        // padding adds no foreign colours.
        const uint32_t x = std::min(bx * 4 + i % 4, width - 1);
        const uint32_t y = std::min(by * 4 + i / 4, height - 1);
        const uint8_t* s = &bgra[(size_t(y) * width + x) * 4];
        // Red and blue change places because stb_dxt expects R, G, B, A.
        rgba[i * 4 + 0] = s[2];
        rgba[i * 4 + 1] = s[1];
        rgba[i * 4 + 2] = s[0];
        rgba[i * 4 + 3] = s[3];
      }
      uint8_t* block = out.data() + (size_t(by) * bw + bx) * block_bytes;
      if (format == PixelFormat::DXT1) {
        EncodeDxt1Block(rgba, block);
      } else if (format == PixelFormat::DXT5) {
        // With the alpha argument set, the library writes all 16 bytes, alpha half included.
        stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
      } else {
        for (int i = 0; i < 16; i += 2) {
          // Rounds to the nearest of 16 steps: 128 gives 2047 / 255 = 8, which decodes to 136.
          const int a0 = (rgba[i * 4 + 3] * 15 + 127) / 255;
          const int a1 = (rgba[(i + 1) * 4 + 3] * 15 + 127) / 255;
          block[i / 2] = uint8_t(a0 | a1 << 4);
        }
        // Without alpha the library writes just 8 bytes, placed behind the alpha half filled
        // above.
        stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
      }
    }
  }
  return out;
}

}  // namespace gfx
