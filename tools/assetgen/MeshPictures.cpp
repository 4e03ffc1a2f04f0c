// The mesh objects' pictures. As with the other pictures, only exactly rounded operations
// (+, -, *, /, sqrt) decide a pixel, so they are the same on every machine.
#include "tools/assetgen/MeshPictures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

int Byte(double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// The squared elliptic distance of (x, y) from an ellipse's centre (1 on its rim), its axes
// turned by the unit vector (c, s).
double Elliptic(double x, double y, double cx, double cy, double a, double b, double c,
                double s) {
  const double dx = x - cx, dy = y - cy;
  const double p = (dx * c + dy * s) / a, q = (dy * c - dx * s) / b;
  return p * p + q * q;
}

}  // namespace

QImage ButterflyBody6() {
  constexpr int kW = 32, kH = 64;
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double v = (y + 0.5) / kH;
    for (int x = 0; x < kW; ++x) {
      const double u = (x + 0.5) / kW;
      // 0 on the back (u 0 and 1), 1 on the belly (u 0.5).
      const double belly = 1.0 - std::fabs(2.0 * u - 1.0);
      double r, g, b;
      if (v < 0.14) {  // the head
        r = 0.16, g = 0.12, b = 0.10;
      } else if (v < 0.40) {  // the thorax, furry: a fine checker of two browns
        const bool fleck = ((x / 2 + y / 2) % 2) == 0;
        r = fleck ? 0.42 : 0.34, g = fleck ? 0.30 : 0.24, b = fleck ? 0.18 : 0.14;
      } else {  // the abdomen, dark rings every 6 pixels
        const bool ring = (y % 6) < 2;
        r = ring ? 0.20 : 0.46, g = ring ? 0.14 : 0.33, b = ring ? 0.10 : 0.20;
      }
      const double shade = 0.6 + 0.4 * belly;
      row[x] = qRgba(Byte(r * shade), Byte(g * shade), Byte(b * shade), 255);
    }
  }
  return image;
}

QImage ButterflyWing() {
  constexpr int kSide = 128;
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  const double edge = 1.5 / kSide;  // the soft rim, about a pixel and a half
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double v = (y + 0.5) / kSide;
    for (int x = 0; x < kSide; ++x) {
      const double u = (x + 0.5) / kSide;
      // The fore wing reaches to the upper right, the hind wing is rounder and shorter.
      const double fore = Elliptic(u, v, 0.40, 0.34, 0.58, 0.24, 0.96, -0.28);
      const double hind = Elliptic(u, v, 0.28, 0.68, 0.38, 0.26, 0.96, 0.28);
      // Both narrow to the root, which holds on to the body along the middle of the hinge.
      const double root = (v - 0.48) / (0.14 + 1.8 * u);
      const double e = std::max(std::min(fore, hind), root * root);
      const double rim = std::sqrt(e);  // 1 on the outline
      const double a = std::clamp((1.0 - rim) / (edge * 4.0), 0.0, 1.0);
      if (a <= 0.0) {
        row[x] = qRgba(0, 0, 0, 0);
        continue;
      }
      double r = 0.95, g = 0.55, b = 0.12;  // orange
      // Veins from the hinge's middle: lines of equal slope.
      const double slope = (v - 0.5) / (u + 0.08) * 4.0;
      const double frac = slope - std::floor(slope);
      if (std::min(frac, 1.0 - frac) < 0.06 * (0.3 + u)) r *= 0.35, g *= 0.3, b *= 0.3;
      // Darker towards the body.
      if (u < 0.16) {
        const double k = 0.55 + 0.45 * u / 0.16;
        r *= k, g *= k, b *= k;
      }
      // The black rim with white spots along the fore wing's.
      if (rim > 0.82) {
        r = g = b = 0.06;
        const double sx = (u - 0.1) * 14.0, sy = (fore < hind ? v * 4.0 : v * 3.0);
        const double fx = sx - std::floor(sx) - 0.5, fy = sy - std::floor(sy) - 0.5;
        if (fore < hind && rim < 0.95 && fx * fx + fy * fy < 0.06) r = g = b = 0.95;
      }
      row[x] = qRgba(Byte(r), Byte(g), Byte(b), Byte(a));
    }
  }
  return image;
}

}  // namespace assetgen
