// Pictures in tests: RGBA bytes, top row first; PNG reading and writing; comparison with a
// largest and a mean per-channel tolerance. A failed golden comparison writes the actual
// picture and a difference picture next to the build (test-output/), so the failure can be
// looked at. Goldens are regenerated with GLIMVANE_UPDATE_GOLDENS=1 (see docs/gfx.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
  Rgba At(uint32_t x, uint32_t y) const;
  void Set(uint32_t x, uint32_t y, Rgba c);
};

std::string ToString(const Rgba& c);

// A width x height checkerboard of `cell`-pixel squares: `odd` where (x / cell + y / cell) is
// odd, `even` elsewhere.
Image Checker(uint32_t width, uint32_t height, uint32_t cell, Rgba odd, Rgba even);

bool WritePng(const std::string& path, const Image& image);
std::optional<Image> ReadPng(const std::string& path);

struct Comparison {
  bool sameSize = false;
  int maxDiff = 0;         // largest channel difference, 0..255
  double meanDiff = 0;     // mean channel difference over all channels
  Image diff;              // |a - b| per channel, alpha opaque
};
Comparison Compare(const Image& actual, const Image& expected);

// Compares with tests/golden/<name>; writes actual and diff PNGs on failure. With
// GLIMVANE_UPDATE_GOLDENS=1 in the environment the golden is (re)written instead. Returns a
// description of the failure, or an empty string.
std::string CheckGolden(const Image& actual, const std::string& name, int maxTolerance,
                        double meanTolerance);

// Channel-wise closeness for pixel probes.
bool Near(const Rgba& a, const Rgba& b, int tolerance);

}  // namespace test
