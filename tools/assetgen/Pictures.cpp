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
#include <iterator>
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

// The explosion fixture's fire gradient, cold (left) to hot (right): transparent, then a deep
// red rising in alpha, orange, yellow and a near-white core; the same down every row.
QImage ExplosionGradient() {
  constexpr int kW = 256, kH = 8;
  struct Stop {
    double at, r, g, b, a;
  };
  const Stop stops[] = {{0.0, 40, 0, 0, 0.0},     {0.15, 120, 10, 0, 0.55},
                        {0.35, 210, 50, 0, 0.9},  {0.6, 255, 140, 20, 1.0},
                        {0.85, 255, 220, 90, 1.0}, {1.0, 255, 250, 230, 1.0}};
  QImage image(kW, kH, QImage::Format_ARGB32);
  for (int x = 0; x < kW; ++x) {
    const double t = x / double(kW - 1);
    size_t i = 0;
    while (i + 2 < std::size(stops) && t > stops[i + 1].at) ++i;
    const Stop& a = stops[i];
    const Stop& b = stops[i + 1];
    const double f = std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0);
    auto mix = [f](double p, double q) { return p + (q - p) * f; };
    const QRgb c = qRgba(Byte(mix(a.r, b.r)), Byte(mix(a.g, b.g)), Byte(mix(a.b, b.b)),
                         Byte(255 * mix(a.a, b.a)));
    for (int y = 0; y < kH; ++y) image.setPixel(x, y, c);
  }
  return image;
}

// The explosion fixture's noise: billowy grey noise (the magnitude of three octaves of
// periodic noise, inverted), tileable both ways, 128 x 128.
QImage ExplosionNoise() {
  constexpr int kSize = 128;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double billow = 1.0 - std::fabs(Fractal(x, y, kSize, 6, 3, 5101));
      const int v = Byte(255 * billow * billow);
      image.setPixel(x, y, qRgb(v, v, v));
    }
  }
  return image;
}

// ---- particle shapes ----

namespace {

constexpr int kShape = 64;

// Pixel centre (x, y) of a w x h picture in -1..1 units, y down.
void Unit(int x, int y, int w, int h, double& u, double& v) {
  u = (x + 0.5) * 2.0 / w - 1.0;
  v = (y + 0.5) * 2.0 / h - 1.0;
}
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// 1 inside, 0 outside, a one-pixel ramp across an edge at distance `inside` (units, > 0 inside).
double Edge(double inside, int size) { return Clamp01(inside * size * 0.5 + 0.5); }
double Pow2k(double v, int squarings) {
  for (int i = 0; i < squarings; ++i) v *= v;
  return v;
}
QRgb Argb(double r, double g, double b, double a) {
  return qRgba(Byte(r), Byte(g), Byte(b), Byte(a * 255.0));
}

template <class Pixel>
QImage Shape(int w, int h, Pixel pixel) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double u, v;
      Unit(x, y, w, h, u, v);
      image.setPixel(x, y, pixel(u, v));
    }
  }
  return image;
}

}  // namespace

QImage ParticleShape1() {
  return Shape(kShape, kShape, [](double u, double v) {
    const double q = Clamp01(1.0 - (u * u + v * v));
    return Argb(255, 255, 255, q * q);
  });
}

QImage ParticleShape2() {
  return Shape(kShape, kShape, [](double u, double v) {
    const double r2 = u * u + v * v;
    const double core = Pow2k(Clamp01(1.0 - r2), 2);
    const double across = Clamp01(1.0 - std::fabs(v) * 10.0) * Clamp01(1.0 - std::fabs(u));
    const double down = Clamp01(1.0 - std::fabs(u) * 10.0) * Clamp01(1.0 - std::fabs(v));
    return Argb(255, 255, 255, Clamp01(core + across * across + down * down));
  });
}

QImage ParticleShape3() {
  return Shape(kShape, kShape, [](double u, double v) {
    const double q = Clamp01(1.0 - (u * u + v * v));
    const double n = Fractal((u + 1.0) * kShape / 2, (v + 1.0) * kShape / 2, kShape, 4, 3, 2024);
    return Argb(255, 255, 255, Clamp01(q * q * (0.65 + 0.5 * n)));
  });
}

QImage Sphere() {
  return Shape(kShape, kShape, [](double u, double v) {
    const double r2 = u * u + v * v;
    const double a = Edge(1.0 - std::sqrt(r2), kShape);
    const double z = std::sqrt(std::max(0.0, 1.0 - r2));
    const double l[3] = {-0.48, -0.48, 0.73};  // towards the light, about unit length
    const double diffuse = std::max(0.0, u * l[0] + v * l[1] + z * l[2]);
    const double hz = l[2] + 1.0, hn = std::sqrt(l[0] * l[0] + l[1] * l[1] + hz * hz);
    const double highlight = Pow2k(std::max(0.0, (u * l[0] + v * l[1] + z * hz) / hn), 5);
    const double shade = 0.25 + 0.75 * diffuse;
    return Argb(std::min(255.0, 190 * shade + 255 * highlight), std::min(255.0, 210 * shade + 255 * highlight),
                std::min(255.0, 255 * shade + 255 * highlight), a);
  });
}

QImage Bubble() {
  return Shape(kShape, kShape, [](double u, double v) {
    const double r2 = u * u + v * v;
    const double a = Edge(1.0 - std::sqrt(r2), kShape);
    const double rim = Pow2k(Clamp01(r2), 2);  // r^8
    const double hx = u + 0.38, hy = v + 0.38;
    const double spot = Pow2k(Clamp01(1.0 - (hx * hx + hy * hy) * 25.0), 1);
    return Argb(225, 245, 255, a * Clamp01(0.12 + 0.8 * rim + spot));
  });
}

// A falling drop, twice as high as wide: a round bottom and a tapering top.
QImage RainDrop() {
  constexpr int kW = kShape / 2, kH = kShape;
  return Shape(kW, kH, [](double u, double v) {
    constexpr double kCentre = 0.45, kRadius = 0.9, kTip = -0.95;
    double inside;
    if (v >= kCentre) {
      const double dy = (v - kCentre) / 0.55 * kRadius;  // the bottom, a circle in width units
      inside = kRadius - std::sqrt(u * u + dy * dy);
    } else {
      const double half = kRadius * (v - kTip) / (kCentre - kTip);
      inside = half - std::fabs(u);
    }
    const double a = Edge(inside, kW) * Clamp01(0.35 + 0.45 * (v + 1.0) / 2.0);
    const double hx = u + 0.35, hy = (v - 0.45) * 2.0;
    const double spot = Clamp01(1.0 - (hx * hx + hy * hy) * 12.0);
    return Argb(200 + 55 * spot, 220 + 35 * spot, 255, Clamp01(a + spot * 0.6 * Edge(inside, kW)));
  });
}

// ---- the bursts' pictures ----

// Four white puffs of smoke in a 2 x 2 atlas of 64 x 64 cells: a soft disc whose edge and body
// are broken by noise, each cell with its own noise.
QImage SmokePuffs3091() {
  constexpr int kCell = kShape, kSide = 2 * kCell;
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int cell = (y / kCell) * 2 + x / kCell;
      double u, v;
      Unit(x % kCell, y % kCell, kCell, kCell, u, v);
      const double n = Fractal(x % kCell, y % kCell, kCell, 4, 3, 3091u + static_cast<uint32_t>(cell));
      const double r2 = (u * u + v * v) * (1.0 + 0.35 * n);
      const double q = Clamp01(1.0 - r2);
      image.setPixel(x, y, Argb(255, 255, 255, Clamp01(q * q * (0.55 + 0.6 * (0.5 + 0.5 * n)))));
    }
  }
  return image;
}

// A soft flame: white with an alpha like a drop pointing up, densest low in the middle.
QImage FlameBlob3092() {
  return Shape(kShape, kShape, [](double u, double v) {
    const double width = 0.35 + 0.55 * Clamp01((v + 1.0) / 1.6);  // narrow at the top
    const double dx = u / width, dy = (v - 0.25) / (v > 0.25 ? 0.75 : 1.25);
    const double q = Clamp01(1.0 - (dx * dx + dy * dy));
    return Argb(255, 255, 255, q * q * (0.6 + 0.4 * q));
  });
}

// The bursts scene's backdrop: a dark night-blue vertical gradient, 640 x 480.
QImage BurstsBackdrop() {
  QImage image(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < 480; ++y) {
    const double t = y / 479.0;
    const QRgb c = qRgb(Byte(14 + 16 * t), Byte(18 + 20 * t), Byte(34 + 30 * t));
    for (int x = 0; x < 640; ++x) image.setPixel(x, y, c);
  }
  return image;
}

}  // namespace assetgen
