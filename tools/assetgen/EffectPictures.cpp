// The sprite effects scene's pictures. Shapes are measured in pixels from each pixel's centre;
// edges get a one-pixel ramp. As with the other pictures, only exactly rounded operations
// (+, -, *, /, sqrt) decide a pixel, so they are the same on every machine.
#include "tools/assetgen/EffectPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace assetgen {
namespace {

struct P {
  double x, y;
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
int Byte(double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); }

// Coverage of a shape whose signed distance (pixels, > 0 inside) is `inside`.
double Cover(double inside) { return Clamp01(inside + 0.5); }

// The inside distance of an ellipse about c with radii rx, ry (approximate away from the edge).
double Ellipse(P p, P c, double rx, double ry) {
  const double dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
  return (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry);
}

// Distance from p to the segment a..b, and where along it (0..1) the nearest point lies.
double Segment(P p, P a, P b, double* along = nullptr) {
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double len2 = ex * ex + ey * ey;
  const double t = len2 > 0.0 ? Clamp01(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2) : 0.0;
  if (along != nullptr) *along = t;
  const double dx = p.x - (a.x + ex * t), dy = p.y - (a.y + ey * t);
  return std::sqrt(dx * dx + dy * dy);
}

// Distance from p to a polyline.
template <size_t N>
double Polyline(P p, const P (&points)[N]) {
  double d = 1e9;
  for (size_t i = 0; i + 1 < N; ++i) d = std::min(d, Segment(p, points[i], points[i + 1]));
  return d;
}

struct Rgba {
  double r, g, b, a;  // colour 0..255, alpha 0..1
};

// `top` laid over `under` (straight alpha).
Rgba Over(Rgba under, Rgba top) {
  const double a = top.a + under.a * (1.0 - top.a);
  if (a <= 0.0) return {0, 0, 0, 0};
  auto mix = [&](double t, double u) { return (t * top.a + u * under.a * (1.0 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

template <class Pixel>
QImage Draw(int w, int h, Pixel pixel) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const Rgba c = pixel(P{x + 0.5, y + 0.5});
      row[x] = c.a <= 0.0 ? qRgba(0, 0, 0, 0)
                          : qRgba(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * 255.0));
    }
  }
  return image;
}

uint32_t Hash(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
// A hashed value in -1..1.
double Jitter(uint32_t a, uint32_t b) { return (Hash(a, b) & 0xFFFF) / 32767.5 - 1.0; }

// Unit directions every 45 degrees, counter-clockwise from +x (y down).
constexpr double kS = 0.70710678118654752;
constexpr P kDirections[8] = {{1, 0},  {kS, -kS}, {0, -1}, {-kS, -kS},
                              {-1, 0}, {-kS, kS}, {0, 1},  {kS, kS}};

}  // namespace

QImage EffectRay() {
  return Draw(32, 128, [](P p) {
    const double across = Clamp01(1.0 - std::fabs(p.x - 16.0) / 16.0);
    const double t = p.y / 128.0;  // 0 top .. 1 bottom
    const double ends = Clamp01(t * 8.0) * Clamp01((1.0 - t) * 4.0);
    const double a = across * across * (1.0 - 0.6 * t) * ends * 0.85;
    return Rgba{255, 244, 214, a};
  });
}

QImage EffectGlint() {
  return Draw(32, 32, [](P p) {
    const double dx = std::fabs(p.x - 16.0), dy = std::fabs(p.y - 16.0);
    const double r2 = (dx * dx + dy * dy) / 256.0;
    const double core = Clamp01(1.0 - r2 * 9.0);
    const double halo = Clamp01(1.0 - r2 * 2.5);
    auto ray = [](double along, double across, double length, double width) {
      return Clamp01(1.0 - along / length) * Clamp01(1.0 - across / width);
    };
    const double axes = std::max(ray(dx, dy, 16.0, 1.3), ray(dy, dx, 16.0, 1.3));
    const double u = (dx + dy) * kS, v = std::fabs(dx - dy) * kS;  // along and across a diagonal
    const double diagonals = ray(u, v, 9.0, 1.0) * 0.7;
    const double a = Clamp01(core * core + halo * halo * 0.35 + axes + diagonals);
    const double white = Clamp01(core + axes * 0.6);
    return Rgba{255, 230 + 25 * white, 160 + 95 * white, a};
  });
}

QImage EffectFish() {
  return Draw(64, 32, [](P p) {
    const double body = Ellipse(p, {36, 16}, 22, 11);
    // The forked tail: a wedge behind the body, its notch cut out.
    const double tx = 20.0 - p.x;  // distance behind the tail's root
    double tail = -1e9;
    if (tx > -2.0 && p.x > 3.0) {
      const double spread = 3.0 + tx * 0.9;
      const double notch = tx > 9.0 ? (tx - 9.0) * 0.9 - std::fabs(p.y - 16.0) : -1e9;
      tail = std::min({spread - std::fabs(p.y - 16.0), p.x - 3.0, -notch});
    }
    const double fin = Ellipse(p, {34, 5}, 8, 3.5);
    const double shape = std::max({body, tail, fin});
    if (shape < -0.5) return Rgba{0, 0, 0, 0};
    const double shade = Clamp01((p.y - 6.0) / 20.0);  // darker back, lighter belly
    Rgba c{225 + 30 * shade, 105 + 70 * shade, 25 + 40 * shade, Cover(shape)};
    const double band = Cover(2.2 - std::fabs(p.x - 40.0 + (p.y - 16.0) * 0.15)) * Cover(body);
    c = Over(c, {250, 250, 245, band});
    c = Over(c, {250, 250, 245, Cover(Ellipse(p, {50, 13}, 3.2, 3.2))});
    c = Over(c, {20, 20, 30, Cover(Ellipse(p, {50.6, 13}, 1.8, 1.8))});
    return c;
  });
}

QImage EffectGhost() {
  return Draw(64, 64, [](P p) {
    const double head = Ellipse(p, {32, 26}, 20, 20);
    // The body below the head's middle, its hem three scallops.
    double body = -1e9;
    if (p.y > 26.0) {
      const double s = (p.x - 12.0) / (40.0 / 3.0);  // scallop coordinate 0..3
      const double f = s - std::floor(s) - 0.5;
      const double hem = 50.0 + 6.0 * std::sqrt(Clamp01(1.0 - 4.0 * f * f));
      body = std::min({20.0 - std::fabs(p.x - 32.0), hem - p.y, s, 3.0 - s});
    }
    const double shape = std::max(head, body);
    const double halo = Clamp01(1.0 + shape / 6.0);
    Rgba c{225, 235, 255, halo * halo * 0.25};
    c = Over(c, {240, 245, 255, Cover(shape) * 0.9});
    const Rgba dark{30, 35, 60, 1.0};
    for (const double ex : {24.0, 40.0}) {
      c = Over(c, {dark.r, dark.g, dark.b, Cover(Ellipse(p, {ex, 24}, 3.5, 5.0))});
    }
    c = Over(c, {dark.r, dark.g, dark.b, Cover(Ellipse(p, {32, 36}, 3.0, 2.2)) * 0.85});
    return c;
  });
}

QImage EffectBird() {
  return Draw(64, 32, [](P p) {
    // Each wing: a polyline from the body out and down to the tip, thinning outwards.
    const P left[] = {{32, 18}, {20, 9}, {10, 11}, {2, 17}};
    const P right[] = {{32, 18}, {44, 9}, {54, 11}, {62, 17}};
    const double wing = std::min(Polyline(p, left), Polyline(p, right));
    const double reach = std::fabs(p.x - 32.0) / 30.0;  // 0 at the body, 1 at the tips
    const double thick = 3.2 * (1.0 - reach) + 0.7;
    const double body = Ellipse(p, {32, 19}, 4.5, 3.2);
    const double head = Ellipse(p, {37, 17}, 2.6, 2.2);
    const double tail = Ellipse(p, {26, 20}, 4.0, 1.6);
    const double shape = std::max({thick - wing, body, head, tail});
    return Rgba{214, 220, 232, Cover(shape)};
  });
}

QImage EffectFogPuff() {
  return Draw(64, 64, [](P p) {
    struct Blob {
      P c;
      double r, weight;
    };
    static constexpr Blob kBlobs[] = {{{32, 34}, 22, 0.8},
                                      {{20, 30}, 14, 0.7},
                                      {{44, 28}, 15, 0.75},
                                      {{30, 22}, 13, 0.6},
                                      {{38, 42}, 14, 0.6}};
    double a = 0.0;
    for (const Blob& b : kBlobs) {
      const double dx = p.x - b.c.x, dy = p.y - b.c.y;
      const double q = Clamp01(1.0 - (dx * dx + dy * dy) / (b.r * b.r));
      a = a + q * q * b.weight * (1.0 - a);
    }
    return Rgba{226, 230, 238, a * 0.8};
  });
}

QImage EffectLightning() {
  return Draw(32, 128, [](P p) {
    static constexpr P kBolt[] = {{17, 0},  {13, 18}, {20, 34},  {11, 55},
                                  {18, 70}, {9, 92},  {16, 106}, {12, 128}};
    static constexpr P kFork[] = {{11, 55}, {5, 68}, {7, 80}};
    const double d = std::min(Polyline(p, kBolt), Polyline(p, kFork) + 0.6);
    const double core = Cover(1.3 - d);
    const double g = Clamp01(1.0 - d / 8.0);
    const Rgba glow{150, 180, 255, g * g * 0.8};
    return Over(glow, {250, 252, 255, core});
  });
}

QImage EffectGrassBlade() {
  return Draw(16, 64, [](P p) {
    const double t = Clamp01((64.0 - p.y) / 64.0);  // 0 at the root .. 1 at the tip
    const double mid = 8.0 + 4.5 * t * t;           // curving to the right as it rises
    const double half = 3.6 * (1.0 - t) + 0.2;
    const double inside = half - std::fabs(p.x - mid);
    const double rib = Clamp01(1.0 - std::fabs(p.x - mid) / 0.9) * 0.25;
    return Rgba{40 + 80 * t + 60 * rib, 105 + 90 * t + 40 * rib, 30 + 40 * t, Cover(inside)};
  });
}

QImage EffectFlower() {
  return Draw(32, 64, [](P p) {
    const double stem = 1.2 - Segment(p, {16, 64}, {16, 18});
    const double leaves = std::max(Ellipse(p, {11, 46}, 5.0, 2.2), Ellipse(p, {21, 38}, 5.0, 2.2));
    Rgba c{50, 130, 45, Cover(std::max(stem, leaves))};
    // Five petals about (16, 14), every 72 degrees from straight up.
    static constexpr P kPetalDirs[] = {{0, -1},
                                       {0.951057, -0.309017},
                                       {0.587785, 0.809017},
                                       {-0.587785, 0.809017},
                                       {-0.951057, -0.309017}};
    double petals = -1e9;
    for (const P& d : kPetalDirs) {
      petals = std::max(petals, Ellipse(p, {16 + d.x * 6.5, 14 + d.y * 6.5}, 5.6, 5.6));
    }
    const double dx = p.x - 16.0, dy = p.y - 14.0;
    const double r = std::sqrt(dx * dx + dy * dy) / 12.0;
    c = Over(c, {240 - 20 * r, 95 + 60 * (1.0 - r), 160, Cover(petals)});
    c = Over(c, {250, 205, 50, Cover(Ellipse(p, {16, 14}, 3.8, 3.8))});
    return c;
  });
}

QImage EffectSign() {
  return Draw(64, 32, [](P p) {
    // A board with rounded corners (radius 5) inset by 2 pixels, a lighter rim and planks.
    const double qx = std::max(std::fabs(p.x - 32.0) - 25.0, 0.0);
    const double qy = std::max(std::fabs(p.y - 16.0) - 9.0, 0.0);
    const double board = 5.0 - std::sqrt(qx * qx + qy * qy);
    const double rim = Cover(2.0 - std::fabs(board - 1.5));
    const double plank = Clamp01(1.0 - std::fabs(p.y - 16.0) / 0.8) * 0.5;
    Rgba c{140 - 40 * plank, 88 - 30 * plank, 44 - 15 * plank, Cover(board)};
    c = Over(c, {190, 140, 80, rim * Cover(board)});
    // The arrow: a shaft and a head pointing right.
    const double shaft = std::min(3.0 - std::fabs(p.y - 16.0), std::min(p.x - 14.0, 40.0 - p.x));
    const double head = std::min(p.x - 38.0, (50.0 - p.x) * 0.8 - std::fabs(p.y - 16.0));
    c = Over(c, {250, 248, 240, Cover(std::max(shaft, head))});
    return c;
  });
}

QImage EffectSparkStrip() {
  return Draw(256, 64, [](P p) {
    const int frame = std::min(static_cast<int>(p.x / 64.0), 3);
    const P c{frame * 64.0 + 32.0, 32.0};
    const P local{p.x, p.y};
    double d = 1e9;
    // Four branches per frame, their directions and kinks drawn from the frame's hashes.
    for (uint32_t b = 0; b < 4; ++b) {
      const uint32_t seed = static_cast<uint32_t>(frame) * 16u + b;
      const P dir = kDirections[(Hash(seed, 1) + b * 2u) % 8u];
      const P side{-dir.y, dir.x};
      P a = c;
      for (int k = 1; k <= 3; ++k) {
        const double reach = 8.0 * k + 2.0 * Jitter(seed, 10u + static_cast<uint32_t>(k));
        const double off = 4.5 * Jitter(seed, 20u + static_cast<uint32_t>(k));
        const P n{c.x + dir.x * reach + side.x * off, c.y + dir.y * reach + side.y * off};
        d = std::min(d, Segment(local, a, n) + 0.35 * (k - 1));
        a = n;
      }
    }
    const double dx = p.x - c.x, dy = p.y - c.y;
    const double centre = Clamp01(1.0 - std::sqrt(dx * dx + dy * dy) / 10.0);
    const double core = Clamp01(Cover(1.1 - d) + centre * centre);
    const double g = Clamp01(1.0 - d / 7.0);
    const Rgba glow{160, 150, 255, Clamp01(g * g * 0.75 + centre * 0.6)};
    return Over(glow, {255, 255, 255, core});
  });
}

}  // namespace assetgen
