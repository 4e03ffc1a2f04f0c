// Our library's pictures, made from code. Noise comes from an integer hash on a lattice that
// wraps at the picture's size, so every tileable picture repeats seamlessly; only exactly
// rounded operations (+, -, *, /, sqrt, floor) decide a pixel, so the pictures are the same on
// every machine.
#include "tools/assetgen/Pictures.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {
namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Value noise in -1..1 with a lattice of `cells` cells across a period of `size` pixels,
// smoothly interpolated (quintic), wrapping at the period.
double PeriodicNoise(double x, double y, int size, int cells, uint32_t seed) {
  const double fx = x * cells / size, fy = y * cells / size;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double tx = fx - x0, ty = fy - y0;
  auto lattice = [&](int i, int j) {
    const uint32_t u = static_cast<uint32_t>(((i % cells) + cells) % cells);
    const uint32_t v = static_cast<uint32_t>(((j % cells) + cells) % cells);
    return (Hash(u, v, seed) & 0xFFFF) / 32767.5 - 1.0;
  };
  auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const double sx = fade(tx), sy = fade(ty);
  const double a = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * sx;
  const double b = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Octaves of periodic noise, each twice as fine and half as strong, normalised to -1..1.
double Fractal(double x, double y, int size, int cells, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += PeriodicNoise(x, y, size, cells << o, seed + static_cast<uint32_t>(o)) * weight;
    total += weight;
    weight *= 0.5;
  }
  return sum / total;
}

int Byte(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

}  // namespace

QImage Backdrop5() {
  QImage image(256, 256, QImage::Format_RGB32);
  QPainter painter(&image);
  const int top[3] = {40, 48, 64}, bottom[3] = {70, 84, 112};
  for (int y = 0; y < 256; ++y) {
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = top[i] + (bottom[i] - top[i]) * y / 255;
    painter.fillRect(0, y, 256, 1, QColor(c[0], c[1], c[2]));
  }
  return image;
}

QImage Bump62() {
  constexpr int kSize = 128;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double r = Fractal(x, y, kSize, 4, 3, 62);
      const double g = Fractal(x, y, kSize, 4, 3, 620);
      image.setPixel(x, y, qRgb(Byte(128 + 100 * r), Byte(128 + 100 * g), 128));
    }
  }
  return image;
}

// A rippled surface: the height field is fractal noise; red and green hold its slope (the x
// and y of the surface normal, 128 = flat), blue the normal's z.
QImage WaterBump89() {
  constexpr int kSize = 256;
  std::vector<double> height(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) height[y * kSize + x] = Fractal(x, y, kSize, 8, 4, 89);
  auto h = [&](int x, int y) { return height[((y + kSize) % kSize) * kSize + (x + kSize) % kSize]; };
  constexpr double kSteepness = 24.0;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double dx = (h(x + 1, y) - h(x - 1, y)) * 0.5 * kSteepness;
      const double dy = (h(x, y + 1) - h(x, y - 1)) * 0.5 * kSteepness;
      const double inv = 1.0 / std::sqrt(dx * dx + dy * dy + 1.0);
      image.setPixel(x, y, qRgb(Byte(128 - 127 * dx * inv), Byte(128 - 127 * dy * inv),
                                Byte(128 + 127 * inv)));
    }
  }
  return image;
}

namespace {

// Flame tongues: each column burns up to a height that varies smoothly (and periodically)
// across the picture; the intensity is 1 at the bottom and fades to 0 at the column's tip, in
// red, green and blue alike. `tongues` sets how many tongues fit across.
QImage FlamePattern(int tongues, uint32_t seed) {
  constexpr int kSize = 128;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int x = 0; x < kSize; ++x) {
    const double n = Fractal(x, 0, kSize, tongues, 2, seed);
    const double height = 0.6 + 0.3 * n;  // 0.3 .. 0.9 of the picture
    for (int y = 0; y < kSize; ++y) {
      const double fromBottom = (kSize - 1 - y) / double(kSize - 1);
      double b = std::clamp(1.0 - fromBottom / height, 0.0, 1.0);
      b = b * b * (3 - 2 * b);
      const int v = Byte(255 * b);
      image.setPixel(x, y, qRgb(v, v, v));
    }
  }
  return image;
}

}  // namespace

QImage FlamePattern7() { return FlamePattern(8, 7); }
QImage FirePattern93() { return FlamePattern(6, 93); }

QImage FireNoise8() {
  constexpr int kSize = 128;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int v = Byte(128 + 120 * Fractal(x, y, kSize, 4, 4, 8));
      image.setPixel(x, y, qRgb(v, v, v));
    }
  }
  return image;
}

}  // namespace assetgen
