// The party balloon's pictures.
#include "tools/assetgen/TreePictures.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr int kWidth = 64, kHeight = 80;
// The ellipse: centre (32, 34), radii 28 x 32.
constexpr double kCx = 32.0, kCy = 34.0, kRx = 28.0, kRy = 32.0;

// The ellipse distance of a pixel centre: 1 on the outline.
double EllipseR(double x, double y) {
  const double dx = (x - kCx) / kRx, dy = (y - kCy) / kRy;
  return std::sqrt(dx * dx + dy * dy);
}

// Coverage of the outline, a pixel and a half wide.
double Inside(double r) { return std::clamp((1.0 - r) * kRx / 1.5 + 0.5, 0.0, 1.0); }

int Byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

template <class F>
QImage Draw(F pixel) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      pixel(x + 0.5, y + 0.5, r, g, b, a);
      image.setPixel(x, y, qRgba(Byte(r), Byte(g), Byte(b), Byte(a)));
    }
  }
  return image;
}

}  // namespace

QImage BalloonBody() {
  return Draw([](double x, double y, double& r, double& g, double& b, double& a) {
    const double e = EllipseR(x, y);
    // Lit from the upper left: brightness falls towards the lower right edge.
    const double lx = (x - kCx) / kRx, ly = (y - kCy) / kRy;
    const double shade = std::clamp(1.0 - 0.35 * std::max(0.0, 0.6 * lx + 0.8 * ly) - 0.25 * e * e,
                                    0.3, 1.0);
    r = g = b = shade;
    a = Inside(e);
    // The knot: a small triangle below the ellipse.
    const double ky = y - (kCy + kRy);
    if (ky > -1.0 && ky < 6.0 && std::fabs(x - kCx) < 1.0 + ky * 0.5) {
      r = g = b = 0.7;
      a = std::max(a, 1.0);
    }
  });
}

QImage BalloonHighlight() {
  return Draw([](double x, double y, double& r, double& g, double& b, double& a) {
    const double dx = (x - (kCx - 10.0)) / 8.0, dy = (y - (kCy - 13.0)) / 11.0;
    const double spot = std::exp(-(dx * dx + dy * dy) * 1.5);
    r = g = b = 1.0;
    a = spot * Inside(EllipseR(x, y));
  });
}

QImage BalloonShade() {
  return Draw([](double x, double y, double& r, double& g, double& b, double& a) {
    const double e = EllipseR(x, y);
    const double lx = (x - kCx) / kRx, ly = (y - kCy) / kRy;
    const double side = std::max(0.0, 0.6 * lx + 0.8 * ly);  // towards the lower right
    const double rim = std::clamp((e - 0.7) / 0.3, 0.0, 1.0);
    r = 1.0;
    g = 0.75;
    b = 0.55;
    a = rim * side * Inside(e);
  });
}

}  // namespace assetgen
