// CPU surface copies (see SurfaceCopy.h).
#include "gfx/SurfaceCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gfx {
namespace {

// Copies, scales, converts and fills pixel rectangles in memory. Pixels pass through a float RGBA
// value: Load unpacks one from the source format, CopyPixels filters it, and Store packs it into
// the destination format. Unscaled copies within one uncompressed format bypass this and move raw
// rows. The functions keep no state and work directly on the memory the views point to.
struct Rgba {
  float r, g, b, a;
};

// Colour bytes lie in memory as B, G, R, A, hence the reversed indices. X8R8G8B8 reads as opaque
// and A8 as black with alpha. Coordinates are not checked, so the caller must keep them inside the
// surface.
Rgba Load(const PixelView& v, uint32_t x, uint32_t y) {
  const uint8_t* p = v.bits + static_cast<size_t>(y) * v.pitch;
  switch (v.format) {
    case Format::A8R8G8B8:
      p += x * 4;
      return {p[2] / 255.f, p[1] / 255.f, p[0] / 255.f, p[3] / 255.f};
    case Format::X8R8G8B8:
      p += x * 4;
      return {p[2] / 255.f, p[1] / 255.f, p[0] / 255.f, 1.f};
    case Format::A8:
      return {0, 0, 0, p[x] / 255.f};
    default:
      return {0, 0, 0, 0};
  }
}

// Clamping comes before the cast so the result fits a byte. Rounding makes an unfiltered byte
// survive the trip through float unchanged; 0.5 becomes 128.
uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); }

void Store(PixelView& v, uint32_t x, uint32_t y, const Rgba& c) {
  uint8_t* p = v.bits + static_cast<size_t>(y) * v.pitch;
  switch (v.format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
      p += x * 4;
      p[0] = Byte(c.b);
      p[1] = Byte(c.g);
      p[2] = Byte(c.r);
      // The unused byte is written as 0xFF, whatever alpha the source had.
      p[3] = v.format == Format::X8R8G8B8 ? 0xFF : Byte(c.a);
      break;
    case Format::A8:
      p[x] = Byte(c.a);
      break;
    default:
      break;
  }
}

// Right and bottom are exclusive, so no +1 is needed. An inverted rectangle gives a negative size,
// which CopyPixels rejects.
int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

}  // namespace

bool CpuCopyable(Format f) {
  return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::A8;
}

// Rectangles are not clipped to the views, so both must already lie inside their surfaces.
bool CopyPixels(const PixelView& src, const Rect& sr, PixelView& dst, const Rect& dr,
                bool linear) {
  const int sw = Width(sr), sh = Height(sr), dw = Width(dr), dh = Height(dr);
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
  // This path also serves formats Load cannot read, such as R5G6B5. Compressed ones are excluded
  // because FormatBytes counts their blocks, not pixels.
  if (src.format == dst.format && sw == dw && sh == dh && !IsCompressed(src.format)) {
    const uint32_t bpp = FormatBytes(src.format);
    for (int y = 0; y < sh; ++y)
      std::memcpy(dst.bits + static_cast<size_t>(dr.top + y) * dst.pitch + dr.left * bpp,
                  src.bits + static_cast<size_t>(sr.top + y) * src.pitch + sr.left * bpp,
                  static_cast<size_t>(sw) * bpp);
    return true;
  }
  if (!CpuCopyable(src.format) || !CpuCopyable(dst.format)) return false;
  const float sx = static_cast<float>(sw) / dw, sy = static_cast<float>(sh) / dh;
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      Rgba c{0, 0, 0, 0};
      if (!linear) {
        // Samples at the destination pixel's centre: from 4 to 2 pixels, x = 0 and 1 pick source 1
        // and 3. The min keeps float rounding from stepping past the edge.
        const auto px = static_cast<uint32_t>(sr.left + std::min(sw - 1, int((x + 0.5f) * sx)));
        const auto py = static_cast<uint32_t>(sr.top + std::min(sh - 1, int((y + 0.5f) * sy)));
        c = Load(src, px, py);
      } else if (sx > 1.f || sy > 1.f) {
        // Shrinking: average the source pixels under the destination pixel.
        const int x0 = sr.left + int(x * sx), x1 = sr.left + std::max(int(x * sx) + 1, int((x + 1) * sx));
        const int y0 = sr.top + int(y * sy), y1 = sr.top + std::max(int(y * sy) + 1, int((y + 1) * sy));
        int n = 0;
        for (int yy = y0; yy < std::min(y1, int(sr.bottom)); ++yy)
          for (int xx = x0; xx < std::min(x1, int(sr.right)); ++xx) {
            const Rgba s = Load(src, xx, yy);
            c.r += s.r; c.g += s.g; c.b += s.b; c.a += s.a;
            ++n;
          }
        if (n) { c.r /= n; c.g /= n; c.b /= n; c.a /= n; }
      } else {
        // Growing: bilinear between pixel centres, clamped to the source rectangle.
        const float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.f, float(sw - 1));
        const float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.f, float(sh - 1));
        const int ix = int(fx), iy = int(fy);
        const int jx = std::min(ix + 1, sw - 1), jy = std::min(iy + 1, sh - 1);
        const float tx = fx - ix, ty = fy - iy;
        const Rgba a = Load(src, sr.left + ix, sr.top + iy), b = Load(src, sr.left + jx, sr.top + iy);
        const Rgba d = Load(src, sr.left + ix, sr.top + jy), e = Load(src, sr.left + jx, sr.top + jy);
        auto mix = [&](float p, float q, float u, float v) {
          return (p * (1 - tx) + q * tx) * (1 - ty) + (u * (1 - tx) + v * tx) * ty;
        };
        c = {mix(a.r, b.r, d.r, e.r), mix(a.g, b.g, d.g, e.g), mix(a.b, b.b, d.b, e.b),
             mix(a.a, b.a, d.a, e.a)};
      }
      Store(dst, static_cast<uint32_t>(dr.left + x), static_cast<uint32_t>(dr.top + y), c);
    }
  }
  return true;
}

// Unlike CopyPixels, this clips to the surface, and an empty rectangle succeeds without writing.
bool FillPixels(PixelView& dst, const Rect& r, Color color) {
  if (!CpuCopyable(dst.format)) return false;
  const Rgba c{((color >> 16) & 0xFF) / 255.f, ((color >> 8) & 0xFF) / 255.f,
               (color & 0xFF) / 255.f, ((color >> 24) & 0xFF) / 255.f};
  for (int y = std::max(0, r.top); y < std::min<int>(r.bottom, dst.height); ++y)
    for (int x = std::max(0, r.left); x < std::min<int>(r.right, dst.width); ++x)
      Store(dst, static_cast<uint32_t>(x), static_cast<uint32_t>(y), c);
  return true;
}

}  // namespace gfx
