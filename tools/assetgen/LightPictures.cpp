// The pictures of the light layers: the glyph strip of the matrix code, the glass ball's two
// overlays and the shadow band under it. Only exactly rounded operations decide a pixel, so
// the pictures are the same on every machine.
#include "tools/assetgen/LightPictures.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen {
namespace {

// 6 x 8 shapes, one string of 8 rows of 6 cells each ('#' set).
using Shape = const char* [8];

constexpr Shape kDigits[10] = {
    {" #### ", "##  ##", "##  ##", "## ###", "### ##", "##  ##", "##  ##", " #### "},
    {"  ##  ", " ###  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", " #### "},
    {" #### ", "##  ##", "    ##", "   ## ", "  ##  ", " ##   ", "##    ", "######"},
    {" #### ", "##  ##", "    ##", "  ### ", "    ##", "    ##", "##  ##", " #### "},
    {"   ## ", "  ### ", " # ## ", "#  ## ", "######", "   ## ", "   ## ", "   ## "},
    {"######", "##    ", "##    ", "##### ", "    ##", "    ##", "##  ##", " #### "},
    {"  ### ", " ##   ", "##    ", "##### ", "##  ##", "##  ##", "##  ##", " #### "},
    {"######", "    ##", "   ## ", "   ## ", "  ##  ", "  ##  ", " ##   ", " ##   "},
    {" #### ", "##  ##", "##  ##", " #### ", "##  ##", "##  ##", "##  ##", " #### "},
    {" #### ", "##  ##", "##  ##", "##  ##", " #####", "    ##", "   ## ", " ###  "},
};

// Letters, drawn mirrored left to right.
constexpr Shape kLetters[10] = {
    {"  ##  ", " #### ", "##  ##", "##  ##", "######", "##  ##", "##  ##", "##  ##"},
    {"######", "##    ", "##    ", "##### ", "##    ", "##    ", "##    ", "######"},
    {"######", "##    ", "##    ", "##### ", "##    ", "##    ", "##    ", "##    "},
    {"##  ##", "## ## ", "####  ", "###   ", "####  ", "## ## ", "##  ##", "##  ##"},
    {"##### ", "##  ##", "##  ##", "##### ", "##    ", "##    ", "##    ", "##    "},
    {"##### ", "##  ##", "##  ##", "##### ", "####  ", "## ## ", "##  ##", "##  ##"},
    {" #### ", "##  ##", "##    ", " #### ", "    ##", "    ##", "##  ##", " #### "},
    {"######", "    ##", "   ## ", "  ##  ", " ##   ", "##    ", "##    ", "######"},
    {"##  ##", "### ##", "######", "######", "## ###", "##  ##", "##  ##", "##  ##"},
    {"##  ##", "##  ##", " #### ", "  ##  ", "  ##  ", "  ##  ", "  ##  ", "  ##  "},
};

// Invented marks: a hash decides each cell of the left half, mirrored to the right, with a
// bar on the top or bottom row so no mark is empty.
bool MarkCell(int mark, int col, int row) {
  const int c = col < 3 ? col : 5 - col;
  uint32_t h = static_cast<uint32_t>(mark) * 0x9E3779B1u ^ static_cast<uint32_t>(row * 3 + c) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  if ((mark & 1) == 0 && row == 0) return true;
  if ((mark & 1) == 1 && row == 7) return true;
  return (h & 3) == 0;
}

bool GlyphCell(int glyph, int col, int row) {
  if (glyph < 10) return kDigits[glyph][row][col] == '#';
  if (glyph < 20) return kLetters[glyph - 10][row][5 - col] == '#';
  return MarkCell(glyph - 20, col, row);
}

// (1 - t^2)^2 for t in 0..1, 0 beyond: a smooth bump without exp.
double Bump(double t) {
  if (t >= 1.0) return 0.0;
  const double s = 1.0 - t * t;
  return s * s;
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v * 255.0 + 0.5), 0.0, 255.0)); }

}  // namespace

QImage Glyphs40() {
  constexpr int kW = 32, kH = 1024, kGlyphs = kH / kW + 2;  // 34 bands
  constexpr int kScale = 3;  // a shape cell is 3 x 3 pixels: 18 x 24 per glyph
  // Hard alpha first, then a 3 x 3 box blur to soften the edges.
  std::vector<double> hard(static_cast<size_t>(kW) * kH, 0.0);
  for (int g = 0; g < kGlyphs; ++g) {
    const double centre = (g + 0.5) * kH / kGlyphs;
    const int top = static_cast<int>(std::floor(centre - 4 * kScale + 0.5));
    const int left = (kW - 6 * kScale) / 2;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 6; ++col) {
        if (!GlyphCell(g, col, row)) continue;
        for (int y = 0; y < kScale; ++y)
          for (int x = 0; x < kScale; ++x) {
            const int py = top + row * kScale + y, px = left + col * kScale + x;
            if (py >= 0 && py < kH) hard[static_cast<size_t>(py) * kW + px] = 1.0;
          }
      }
  }
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      double sum = 0.0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx >= 0 && sx < kW && sy >= 0 && sy < kH) sum += hard[static_cast<size_t>(sy) * kW + sx];
        }
      image.setPixelColor(x, y, QColor(255, 255, 255, Byte(sum / 9.0)));
    }
  return image;
}

namespace {

// A 512 x 512 overlay of the ball: colour (r, g, b) with alpha(d, x, y), d the distance from
// the centre in lens radii (the lens edge at 0.496 of the side), zero outside the lens.
template <class Alpha>
QImage Overlay(int r, int g, int b, Alpha alpha) {
  constexpr int kSize = 512;
  const double radius = 0.496 * kSize;
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double fx = (x + 0.5 - kSize / 2.0) / radius, fy = (y + 0.5 - kSize / 2.0) / radius;
      const double d = std::sqrt(fx * fx + fy * fy);
      const double a = d < 1.0 ? alpha(d, fx, fy) : 0.0;
      image.setPixelColor(x, y, QColor(r, g, b, Byte(a)));
    }
  return image;
}

}  // namespace

QImage GlassHighlight58() {
  return Overlay(255, 255, 255, [](double, double fx, double fy) {
    // An oval highlight up and to the left, and a faint bright edge at the bottom right.
    const double hx = (fx + 0.38) / 0.42, hy = (fy + 0.42) / 0.3;
    const double spot = Bump(std::sqrt(hx * hx + hy * hy)) * 0.75;
    const double d = std::sqrt(fx * fx + fy * fy);
    const double glint = (fx + fy) > 0.0 ? Bump((1.0 - d) / 0.08) * 0.25 * (fx + fy) / 1.5 : 0.0;
    return std::max(spot, glint);
  });
}

QImage GlassRim59() {
  return Overlay(0, 0, 0, [](double d, double, double) {
    // Dark towards the edge: nothing inside 0.6 of the radius, 0.7 at the edge.
    if (d < 0.6) return 0.0;
    const double t = (d - 0.6) / 0.4;
    return t * t * (3.0 - 2.0 * t) * 0.7;
  });
}

QImage Band184() {
  constexpr int kW = 256, kH = 128;
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // A soft elliptical shadow, darkest in the middle of the upper half.
      const double fx = (x + 0.5 - kW / 2.0) / (kW * 0.46), fy = (y + 0.5 - kH * 0.4) / (kH * 0.3);
      image.setPixelColor(x, y, QColor(0, 0, 0, Byte(Bump(std::sqrt(fx * fx + fy * fy)) * 0.6)));
    }
  return image;
}

}  // namespace assetgen
