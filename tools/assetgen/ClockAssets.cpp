// The clock's library resources. As with the other pictures, only exactly rounded operations
// (+, -, *, /, sqrt) decide a pixel, so they are the same on every machine.
#include "tools/assetgen/ClockAssets.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Turns a distance in pixels into coverage, which is how the dial and the hand get smooth edges.
// Callers pass the distance inside an edge plus 0.5: a pixel centre on the edge gets 0.5, one half
// a pixel inside gets 1 and one half a pixel outside gets 0. Multiplying such values intersects
// shapes, and taking their maximum unites them.
double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// Expects channels from 0 to 1. The cast cuts off the fraction, so adding 0.5 rounds to the
// nearest step: 0.16 gives 40.8 and becomes 41. A channel above 1 would pass 255 and wrap round,
// since qRgba keeps the low eight bits. Colour isn't multiplied by alpha, as Format_ARGB32
// expects.
QRgb Colour(double r, double g, double b, double a) {
  return qRgba(static_cast<int>(r * 255.0 + 0.5), static_cast<int>(g * 255.0 + 0.5),
               static_cast<int>(b * 255.0 + 0.5), static_cast<int>(a * 255.0 + 0.5));
}

}  // namespace

// Four corners and two triangles that share the diagonal from corner 0 to corner 2. Both run round
// the same way, with the cross product of their edges along +y, so reordering the indices of one
// would turn it over. The texture coordinates are matched to the corners by position: corner 0 at
// (-50, 0, 50) takes (0, 0), which puts the top row of a picture at z = +50. The dial's 12 and the
// hand's tip therefore lie on the same side.
std::string ClockQuad70() {
  return "xof 0303txt 0032\n"
         "// The clock's quad (assetgen clockquad70): dial and hands are drawn with it.\n"
         "\n"
         "Mesh ClockQuad {\n"
         "  4;\n"
         "  -50.000000;0.000000;50.000000;,\n"
         "  50.000000;0.000000;50.000000;,\n"
         "  50.000000;0.000000;-50.000000;,\n"
         "  -50.000000;0.000000;-50.000000;;\n"
         "  2;\n"
         "  3;0,1,2;,\n"
         "  3;0,2,3;;\n"
         "  MeshTextureCoords {\n"
         "  4;\n"
         "  0.000000;0.000000;,\n"
         "  1.000000;0.000000;,\n"
         "  1.000000;1.000000;,\n"
         "  0.000000;1.000000;;\n"
         "  }\n"
         "}\n";
}

// Computes each pixel on its own from its distance to the centre and its position relative to the
// twelve hour directions. Face, rim and marks are mixed into one colour, while the outer circle
// decides the alpha alone.
QImage ClockDial71() {
  constexpr int kSide = 256;
  constexpr double kCentre = kSide / 2.0, kOuter = 126.0, kRim = 116.0;
  // This is the sine of 60 degrees, taken from a square root so that the direction table needs no
  // trigonometric function, whose last digits may differ between maths libraries.
  const double h = std::sqrt(3.0) / 2.0;
  // The directions of the twelve hours, clockwise from 12, on the picture (y down).
  const double dirs[12][2] = {{0, -1}, {0.5, -h}, {h, -0.5}, {1, 0},   {h, 0.5},   {0.5, h},
                              {0, 1},  {-0.5, h}, {-h, 0.5}, {-1, 0}, {-h, -0.5}, {-0.5, -h}};
  // The constructor leaves the pixels uninitialised, so the loops have to write each one, the
  // transparent ones included.
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kSide; ++x) {
      // Measuring from pixel centres makes the dial symmetric: columns 127 and 128 lie at -0.5 and
      // +0.5.
      const double px = x + 0.5 - kCentre, py = y + 0.5 - kCentre;
      const double r = std::sqrt(px * px + py * py);
      // Opaque up to r = 125.5, half at 126 and zero from 126.5, which leaves a clear margin of
      // 1.5 pixels to the picture's edge at 128.
      const double alpha = Clamp01(kOuter + 0.5 - r);
      // The face, a touch darker towards the rim; the rim dark blue-grey.
      const double shade = 1.0 - 0.08 * (r / kRim) * (r / kRim);
      // The shade factor is 1 at the centre and 0.92 at r = 116, where red has dropped from 0.96
      // to about 0.88.
      double c[3] = {0.96 * shade, 0.93 * shade, 0.86 * shade};
      const double rim = Clamp01(r - kRim + 0.5);
      double mark = 0.0;
      for (int k = 0; k < 12; ++k) {
        // The directions have length 1, so these are the distances in pixels along the hour's ray
        // and sideways from it. For 3 o'clock, (1, 0), they are px and |py|. Behind the centre the
        // first is negative, which keeps a mark from appearing on the opposite side too.
        const double along = px * dirs[k][0] + py * dirs[k][1];
        const double across = std::fabs(px * dirs[k][1] - py * dirs[k][0]);
        const bool major = k % 3 == 0;
        // The width is compared with an absolute distance and so counts to one side: the marks at
        // 12, 3, 6 and 9 are 8 pixels wide, the others 4.
        const double inner = major ? 84.0 : 94.0, width = major ? 4.0 : 2.0;
        // The three factors are the inner end, the outer end and the sides; a pixel outside one of
        // them gets 0. The outer end is at 116 - 4 = 112, so 4 pixels of face stay visible between
        // marks and rim. Long marks measure 112 - 84 = 28 pixels, short ones 18.
        const double m = Clamp01(along - inner + 0.5) * Clamp01(kRim - 4.0 - along + 0.5) *
                         Clamp01(width - across + 0.5);
        mark = std::max(mark, m);
      }
      const double ink[3] = {0.16, 0.17, 0.22};
      // Rim and marks share one ink, so the stronger coverage decides and an overlap isn't
      // darkened twice. The blend lies between face and ink, which keeps the channels in the range
      // Colour needs.
      const double k = std::max(rim, mark);
      for (int i = 0; i < 3; ++i) c[i] = c[i] * (1.0 - k) + ink[i] * k;
      // Beyond the outer circle the rim coverage is 1, so transparent pixels still hold the ink
      // colour. Filtering across the edge then mixes in no foreign colour.
      row[x] = Colour(c[0], c[1], c[2], alpha);
    }
  }
  return image;
}

// Paints one dark colour throughout and shapes the hand by alpha alone. The pivot isn't marked in
// the picture: code that turns the hand has to know its place, 5/6 of 96 or row 80, so moving the
// ends here changes the lengths on either side of it.
QImage ClockHand72() {
  constexpr int kW = 16, kH = 96;
  constexpr double kHalf = 5.0, kTip = 24.0;  // half width; length of the taper at the top
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double py = y + 0.5;
    // The half width grows in a straight line from the tip: about 2.4 at row 11 (py = 11.5), then
    // 5 from py = 24 down.
    const double half = kHalf * std::min(1.0, py / kTip);
    // Row 0 gets half coverage, which softens the tip. The lower edge lies at 94: row 93 is still
    // full, and rows 94 and 95 are transparent.
    const double ends = Clamp01(py) * Clamp01(kH - 2.0 - py + 0.5);
    for (int x = 0; x < kW; ++x) {
      const double across = std::fabs(x + 0.5 - kW / 2.0);
      // Below the taper columns 3 to 12 are opaque, ten pixels, with three clear columns on each
      // side. In row 0 the two middle columns get about 0.104 * 0.5 = 0.052, an alpha of 13.
      const double a = Clamp01(half - across + 0.5) * ends;
      row[x] = Colour(0.12, 0.12, 0.16, a);
    }
  }
  return image;
}

}  // namespace assetgen
