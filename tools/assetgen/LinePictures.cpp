// The lines scene's picture. Only exactly rounded operations (+, -, *, /) decide a pixel, so it
// is the same on every machine.
#include "tools/assetgen/LinePictures.h"

#include <algorithm>

namespace assetgen {

QImage LineStrip() {
  constexpr int kWidth = 32, kHeight = 64;
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double t = (y + 0.5) / kHeight;            // along, 0..1
    const double bead = 1.0 - (2.0 * t - 1.0) * (2.0 * t - 1.0);  // 0 at both ends: seamless
    for (int x = 0; x < kWidth; ++x) {
      const double s = (x + 0.5) / kWidth * 2.0 - 1.0;  // across, -1..1
      const double edge = std::max(0.0, 1.0 - s * s);
      const double a = std::clamp(edge * edge * (0.45 + 0.55 * bead), 0.0, 1.0);
      row[x] = qRgba(255, 255, 255, static_cast<int>(a * 255.0 + 0.5));
    }
  }
  return image;
}

}  // namespace assetgen
