// Our library's picture packs. As with the pictures, only exactly rounded operations (+, -, *,
// /, sqrt) decide a pixel, so the frames are the same on every machine.
#include "tools/assetgen/Packs.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// A ray along u of length `length`, thin across v: bright at the centre, fading to its tip.
double Ray(double u, double v, double length) {
  if (length <= 0.0) return 0.0;
  const double along = std::max(0.0, 1.0 - std::fabs(u) / length);
  const double across = 1.0 + 2.0 * v * v;
  return along * along * along / (across * across);
}

}  // namespace

QImage Star4012Frame(int frame) {
  constexpr int kSize = 64;
  // Ray lengths on the axes and on the diagonals, per frame.
  const double axes[4] = {28.0, 18.0, 10.0, 14.0};
  const double diagonals[4] = {0.0, 10.0, 24.0, 18.0};
  const double axis = axes[frame & 3], diagonal = diagonals[frame & 3];
  const double s = std::sqrt(0.5);
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kSize; ++x) {
      const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
      const double r2 = dx * dx + dy * dy;
      const double glow = 1.0 + r2 / 100.0;
      double light = 1.0 / (1.0 + r2 / 4.0) + 0.3 / (glow * glow);
      light += 0.45 * (Ray(dx, dy, axis) + Ray(dy, dx, axis));
      const double p = (dx + dy) * s, q = (dx - dy) * s;
      light += 0.45 * (Ray(p, q, diagonal) + Ray(q, p, diagonal));
      // A soft knee, so overlapping rays do not flatten the core into a square.
      const double shown = light / (1.0 + 0.6 * light) * 1.6;
      const int alpha = static_cast<int>(std::min(1.0, shown) * 255.0 + 0.5);
      row[x] = qRgba(255, 248, 230, alpha);
    }
  }
  return image;
}

}  // namespace assetgen
