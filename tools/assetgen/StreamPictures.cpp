// The ray band and the rain-drop atlas. Only exactly rounded operations (+, -, x, /, sqrt)
// decide a pixel, so the pictures are the same on every machine.
#include "tools/assetgen/StreamPictures.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
int Byte(double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5); }

// One drop in a cell, in cell units -1..1 (y down): an ellipse of radii (rx, ry) about
// (cx, cy), with a trail up to `trailTop` narrowing to nothing (0 for none).
struct Drop {
  double cx, cy, rx, ry, trailTop;
};

// Alpha-weighted drop colour at (u, v) of a cell: 0 alpha outside.
QRgb DropPixel(const Drop& d, double u, double v, int cellSize) {
  const double x = (u - d.cx) / d.rx, y = (v - d.cy) / d.ry;
  double inside = 1.0 - std::sqrt(x * x + y * y);  // > 0 inside the head
  if (d.trailTop != 0.0 && v < d.cy && v > d.trailTop) {
    const double half = d.rx * 0.55 * (v - d.trailTop) / (d.cy - d.trailTop);
    inside = std::max(inside, (half - std::fabs(u - d.cx)) / d.rx);
  }
  const double edge = Clamp01(inside * d.rx * cellSize * 0.5 + 0.5);  // a one-pixel ramp
  if (edge <= 0.0) return qRgba(0, 0, 0, 0);
  // A lens of water: clear in the middle, a darker rim below, a highlight upper left.
  const double rim = Clamp01(1.0 - inside * 3.0) * Clamp01(0.5 + y * 0.5);
  const double hx = x + 0.35, hy = y + 0.4;
  const double spot = Clamp01(1.0 - (hx * hx + hy * hy) * 10.0);
  const double shade = 1.0 - 0.55 * rim;
  const double alpha = edge * Clamp01(0.35 + 0.45 * rim + 0.6 * spot);
  return qRgba(Byte((200 * shade) + 55 * spot), Byte((215 * shade) + 40 * spot),
               Byte((235 * shade) + 20 * spot), Byte(alpha * 255.0));
}

}  // namespace

QImage RayBand3141() {
  constexpr int kW = 64, kH = 16;
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int x = 0; x < kW; ++x) {
    const double u = (x + 0.5) / kW;
    const double a = 4.0 * u * (1.0 - u);
    for (int y = 0; y < kH; ++y) image.setPixel(x, y, qRgba(255, 255, 255, Byte(a * a * 255.0)));
  }
  return image;
}

QImage RainAtlas3151() {
  constexpr int kCell = 64, kSize = 2 * kCell;
  const Drop drops[4] = {
      {0.0, 0.45, 0.42, 0.48, -0.95},  // running: head low, trail above
      {0.0, 0.0, 0.7, 0.7, 0.0},       // round
      {0.05, 0.05, 0.62, 0.74, 0.0},   // a little taller
      {-0.05, 0.0, 0.76, 0.62, 0.0},   // a little wider
  };
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int cell = (x / kCell) + 2 * (y / kCell);
      const double u = ((x % kCell) + 0.5) * 2.0 / kCell - 1.0;
      const double v = ((y % kCell) + 0.5) * 2.0 / kCell - 1.0;
      image.setPixel(x, y, DropPixel(drops[cell], u, v, kCell));
    }
  }
  return image;
}

}  // namespace assetgen
