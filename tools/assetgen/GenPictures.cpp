// Pictures of the sprite generators. Only exactly rounded operations (+, -, *, /, sqrt) decide
// a pixel, so the pictures are the same on every machine.
#include "tools/assetgen/GenPictures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

int Alpha(double coverage) {
  return static_cast<int>(std::clamp(coverage, 0.0, 1.0) * 255.0 + 0.5);
}

// Coverage of an ellipse with semi-axes (a, b) about (cx, cy), turned so that its a axis points
// along the unit (ux, uy); a one-pixel soft edge.
double Ellipse(double x, double y, double cx, double cy, double ux, double uy, double a,
               double b) {
  const double dx = x - cx, dy = y - cy;
  const double p = (dx * ux + dy * uy) / a, q = (dy * ux - dx * uy) / b;
  const double r = std::sqrt(p * p + q * q);
  const double edge = 1.0 / std::min(a, b);
  return std::clamp((1.0 - r) / edge + 0.5, 0.0, 1.0);
}

}  // namespace

QImage Leaf4102() {
  constexpr int kW = 64, kH = 128;
  // Leaves: base point on the stem (height), direction and size.
  struct Leaf {
    double y, ux, uy, length, width;
  };
  const Leaf leaves[] = {{96, 0.8, -0.6, 14, 5}, {78, -0.8, -0.6, 13, 5},
                         {58, 0.8, -0.6, 11, 4}, {40, -0.8, -0.6, 10, 4}};
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kW; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // The stem narrows from 3 px at the root to 1 px at its tip (y 20).
      double stem = 0.0;
      if (py > 20.0) {
        const double half = 0.5 + (py - 20.0) / (kH - 20.0);
        stem = std::clamp(half - std::fabs(px - kW / 2.0) + 0.5, 0.0, 1.0);
      }
      double leaf = 0.0;
      for (const Leaf& l : leaves) {
        const double cx = kW / 2.0 + l.ux * l.length, cy = l.y + l.uy * l.length;
        leaf = std::max(leaf, Ellipse(px, py, cx, cy, l.ux, l.uy, l.length, l.width));
      }
      const double bud = Ellipse(px, py, kW / 2.0, 18.0, 0.0, 1.0, 5.0, 3.5);
      const double cover = std::max({stem, leaf, bud});
      // Darker green on the stem, lighter on the leaves, a yellow bud.
      int r = 40, g = 120, b = 40;
      if (leaf >= stem && leaf >= bud) r = 70, g = 170, b = 60;
      if (bud > stem && bud > leaf) r = 230, g = 200, b = 60;
      row[x] = qRgba(r, g, b, Alpha(cover));
    }
  }
  return image;
}

QImage Flap4103Frame(int frame) {
  constexpr int kSize = 64;
  // The wings' reach across, per frame.
  const double reach[4] = {6.0, 16.0, 26.0, 16.0};
  const double wing = reach[frame & 3];
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kSize; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double body = Ellipse(px, py, 32.0, 32.0, 0.0, 1.0, 14.0, 3.0);
      const double upper = std::max(Ellipse(px, py, 32.0 - wing * 0.5, 26.0, 1.0, 0.0,
                                            wing * 0.5 + 1.0, 10.0),
                                    Ellipse(px, py, 32.0 + wing * 0.5, 26.0, 1.0, 0.0,
                                            wing * 0.5 + 1.0, 10.0));
      const double lower = std::max(Ellipse(px, py, 32.0 - wing * 0.4, 40.0, 1.0, 0.0,
                                            wing * 0.4 + 1.0, 7.0),
                                    Ellipse(px, py, 32.0 + wing * 0.4, 40.0, 1.0, 0.0,
                                            wing * 0.4 + 1.0, 7.0));
      const double wings = std::max(upper, lower);
      if (body >= wings)
        row[x] = qRgba(60, 40, 30, Alpha(body));
      else
        row[x] = qRgba(250, 150, 40, Alpha(wings));
    }
  }
  return image;
}

QImage Ray4111() {
  constexpr int kW = 128, kH = 32;
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kW; ++x) {
      const double along = 1.0 - (x + 0.5) / kW;
      const double v = (y + 0.5 - kH / 2.0) / (kH / 2.0);
      const double across = std::max(0.0, 1.0 - v * v);
      row[x] = qRgba(255, 255, 255, Alpha(along * across * across));
    }
  }
  return image;
}

QImage Glyph412Frame(int digit, int frame) {
  constexpr int kW = 32, kH = 48;
  // Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top
  // left), g (middle), as bits 0..6, per digit 0..9.
  static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const int on = kSegments[std::clamp(digit, 0, 9)];
  // Segment rectangles: left, top, right, bottom (pixels).
  struct Box {
    double l, t, r, b;
  };
  const Box boxes[7] = {{8, 3, 24, 7},   {24, 6, 28, 23},  {24, 25, 28, 42}, {8, 41, 24, 45},
                        {4, 25, 8, 42},  {4, 6, 8, 23},    {8, 22, 24, 26}};
  // Two tints, one per frame: cyan, then magenta.
  const int tint[2][3] = {{80, 220, 255}, {255, 110, 200}};
  const int* c = tint[frame & 1];
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kW; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double cover = 0.0;
      for (int s = 0; s < 7; ++s) {
        if ((on & (1 << s)) == 0) continue;
        const Box& k = boxes[s];
        // Distance outside the box, a one-pixel soft edge.
        const double dx = std::max({k.l - px, 0.0, px - k.r});
        const double dy = std::max({k.t - py, 0.0, py - k.b});
        cover = std::max(cover, std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0));
      }
      row[x] = qRgba(c[0], c[1], c[2], Alpha(cover));
    }
  }
  return image;
}

}  // namespace assetgen
