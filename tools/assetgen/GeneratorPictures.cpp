// The generators scene's pictures. As with the library's pictures, only exactly rounded
// operations (+, -, *, /, sqrt) decide a pixel, so they are the same on every machine.
#include "tools/assetgen/GeneratorPictures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// A w x h white picture whose alpha is `coverage` (0..1) at each pixel centre, measured from
// the picture's centre.
template <class Coverage>
QImage WhiteWith(int w, int h, Coverage coverage) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
      const double a = std::clamp(coverage(dx, dy), 0.0, 1.0);
      row[x] = qRgba(255, 255, 255, static_cast<int>(a * 255.0 + 0.5));
    }
  }
  return image;
}

// Bright along u, thin across v, fading to the tip at `length`.
double Ray(double u, double v, double length, double width) {
  const double along = std::max(0.0, 1.0 - std::fabs(u) / length);
  const double across = 1.0 + v * v / (width * width);
  return along * along / (across * across);
}

}  // namespace

QImage GeneratorDot() {
  return WhiteWith(32, 32, [](double dx, double dy) {
    const double r2 = (dx * dx + dy * dy) / 225.0;  // radius 15
    const double f = std::max(0.0, 1.0 - r2);
    return f * f;
  });
}

QImage GeneratorStar() {
  return WhiteWith(32, 32, [](double dx, double dy) {
    const double r2 = dx * dx + dy * dy;
    const double core = 1.0 / (1.0 + r2 / 6.0);
    return core + 0.8 * (Ray(dx, dy, 15.0, 1.5) + Ray(dy, dx, 15.0, 1.5));
  });
}

QImage GeneratorGlint() {
  return WhiteWith(32, 32, [](double dx, double dy) {
    const double s = std::sqrt(0.5);
    const double p = (dx + dy) * s, q = (dx - dy) * s;
    return 1.0 / (1.0 + (dx * dx + dy * dy) / 3.0) + Ray(dx, dy, 16.0, 0.8) +
           Ray(dy, dx, 16.0, 0.8) + 0.5 * (Ray(p, q, 9.0, 0.8) + Ray(q, p, 9.0, 0.8));
  });
}

QImage GeneratorBoltStrip() {
  return WhiteWith(64, 16, [](double, double dy) {
    const double v = std::fabs(dy) / 8.0;  // 0 on the centre line, 1 at the edges
    const double core = 1.0 / (1.0 + 40.0 * v * v);
    return core * (1.0 - v * v);
  });
}

}  // namespace assetgen
