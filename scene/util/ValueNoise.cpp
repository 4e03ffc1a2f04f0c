// Lattice value noise (see ValueNoise.h).
#include "scene/util/ValueNoise.h"

#include <cmath>

namespace {

constexpr double kNoisePi = 3.1415927;
// Beyond this magnitude a coordinate has no fractional part left and cannot be truncated into
// an integer safely; such coordinates sample lattice cell 0.
constexpr double kMaxCoordinate = 4611686018427387904.0;  // 2^62

// Splits e into the lattice cell (truncated toward zero, wrapped to 32 bits) and the fraction.
void SplitCoordinate(double e, int32_t& cell, double& fraction) {
  if (!(std::fabs(e) < kMaxCoordinate)) {  // also catches NaN
    cell = 0;
    fraction = 0;
    return;
  }
  const int64_t whole = static_cast<int64_t>(e);
  cell = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
  fraction = e - static_cast<double>(whole);
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

double Smooth(double t) { return 3 * t * t - 2 * t * t * t; }

}  // namespace

double LatticeValue(int32_t n) {
  const uint32_t u = static_cast<uint32_t>(n);
  const uint32_t m = u ^ (u << 13);
  const uint32_t h = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  return 1.0 - static_cast<double>(h) / 1073741824.0;
}

double PerlinNoise1D(int octaves, double x, double wavelength, double persistence) {
  double sum = 0;
  for (int i = 0; i < octaves; ++i) {
    const double e = std::ldexp(1.0, i) * x / wavelength;
    int32_t n;
    double f;
    SplitCoordinate(e, n, f);
    const double w = (1 - std::cos(f * kNoisePi)) * 0.5;
    sum += std::pow(persistence, i) *
           (LatticeValue(n) * (1 - w) + LatticeValue(Wrap(int64_t{n} + 1)) * w);
  }
  return sum;
}

double SmoothNoise2D(double u, double v) {
  int32_t x0, y0;
  double fx, fy;
  SplitCoordinate(u, x0, fx);
  SplitCoordinate(v, y0, fy);
  // The lattice values around the cell: n[j][i] = N(X - 1 + i, Y - 1 + j).
  double n[4][4];
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      n[j][i] = LatticeValue(Wrap(int64_t{x0} - 1 + i + 57 * (int64_t{y0} - 1 + j)));
  // Smoothed value at lattice point (X + i, Y + j), i and j in {0, 1}.
  auto s = [&](int i, int j) {
    const int c = i + 1, r = j + 1;
    return (n[r - 1][c - 1] + n[r - 1][c + 1] + n[r + 1][c - 1] + n[r + 1][c + 1]) / 16 +
           (n[r][c - 1] + n[r][c + 1] + n[r - 1][c] + n[r + 1][c]) / 8 + n[r][c] / 4;
  };
  const double ax = Smooth(1 - fx), bx = Smooth(fx);
  return Smooth(1 - fy) * (ax * s(0, 0) + bx * s(1, 0)) + Smooth(fy) * (ax * s(0, 1) + bx * s(1, 1));
}

double PerlinNoise2D(const ValueNoise2DParams& params, double p, double q) {
  double sum = 0, amplitude = 1, f = params.frequency;
  for (int i = 0; i < params.octaves; ++i) {
    sum += amplitude * SmoothNoise2D(f * q + params.offset, f * p + params.offset);
    f *= 2;
    amplitude *= params.persistence;
  }
  return sum;
}
