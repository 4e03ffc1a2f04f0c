// The sprite effects' library pictures. As with the other pictures, only exactly rounded
// operations (+, -, *, /, sqrt) decide a pixel, so they are the same on every machine.
#include "tools/assetgen/SpritePictures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr int kWidth = 128, kHeight = 64;
constexpr double kCapStart = 0.195, kCapEnd = 0.805;

struct ArcStyle {
  double core;      // core half width, pixels
  double glow;      // glow half width, pixels
  double wiggle;    // the arc's sideways swing, pixels
  double tint[3];   // the glow's colour; the core is white
};

// The arc's offset from mid-half at t (0..1 between the caps): 0 at both ends. Variant 0
// swings once, variant 1 twice.
double Swing(double t, int variant) {
  const double base = t * (1.0 - t) * 4.0;
  return variant == 0 ? base * (1.0 - 2.0 * t) * 2.6 : base * (1.0 - 3.0 * t) * (2.0 - 3.0 * t) * 1.6;
}

QImage Arc(const ArcStyle& style) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  const double half = kHeight / 2.0;
  const double x0 = kCapStart * kWidth, x1 = kCapEnd * kWidth;
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int variant = y < kHeight / 2 ? 0 : 1;
    const double mid = half * variant + half / 2.0;
    for (int x = 0; x < kWidth; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double d;  // distance to the arc's centre line (to the cap point beyond the caps)
      if (px < x0) {
        d = std::sqrt((px - x0) * (px - x0) + (py - mid) * (py - mid));
      } else if (px > x1) {
        d = std::sqrt((px - x1) * (px - x1) + (py - mid) * (py - mid));
      } else {
        const double t = (px - x0) / (x1 - x0);
        d = std::fabs(py - (mid + style.wiggle * Swing(t, variant)));
      }
      const double c = d / style.core, g = d / style.glow;
      const double core = 1.0 / (1.0 + c * c * c * c);
      const double glow = std::max(0.0, 1.0 - g) * std::max(0.0, 1.0 - g);
      const double a = std::clamp(core + 0.7 * glow, 0.0, 1.0);
      const double w = a > 0.0 ? std::clamp(core / a, 0.0, 1.0) : 0.0;  // white share
      int rgb[3];
      for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<int>((w + (1.0 - w) * style.tint[k]) * 255.0 + 0.5);
      row[x] = qRgba(rgb[0], rgb[1], rgb[2], static_cast<int>(a * 255.0 + 0.5));
    }
  }
  return image;
}

}  // namespace

QImage Arc95() { return Arc({2.5, 12.0, 5.0, {0.75, 0.85, 1.0}}); }

QImage Arc98() { return Arc({1.4, 8.0, 4.0, {0.45, 0.6, 1.0}}); }

}  // namespace assetgen
