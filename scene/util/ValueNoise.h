// Octave-summed lattice value noise. The 1D form animates effect parameters over time; the 2D
// form drives particle multipliers. Both are built on one integer hash, so every run (and every
// machine) draws the same curves: effects that use them give the same pictures each time.
#pragma once

#include <cstdint>

// The lattice value at integer n: a hash of n mapped to (-1, 1]. Arithmetic wraps at 32 bits.
double LatticeValue(int32_t n);

// Sum over octave i = 0 .. octaves-1 of persistence^i times the cosine-interpolated lattice
// noise at x * 2^i / wavelength. 0 when octaves <= 0.
double PerlinNoise1D(int octaves, double x, double wavelength, double persistence);

// The 2D noise settings its users keep (the user's record carries more fields of its own).
struct ValueNoise2DParams {
  double persistence = 0;
  double frequency = 0;
  int octaves = 0;
  int offset = 0;  // added to both coordinates after scaling
};

// Smoothed (3x3-weighted) lattice noise at (u, v), blended with the smoothstep 3t^2 - 2t^3.
// The lattice index is u + 57 v.
double SmoothNoise2D(double u, double v);

// Sum over the octaves of amplitude * SmoothNoise2D(f q + offset, f p + offset); f starts at the
// frequency and doubles, the amplitude starts at 1 and is multiplied by the persistence. Note
// that q feeds the first lattice direction. 0 when octaves <= 0.
double PerlinNoise2D(const ValueNoise2DParams& params, double p, double q);
