// Value noise against values worked out from the noise formulas for a few points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "scene/util/ValueNoise.h"

namespace {

constexpr double kEps = 1e-9;

TEST(ValueNoise, LatticeValuesFromTheHash) {
  struct Case {
    int32_t n;
    double value;
  } cases[] = {
      {0, -0.2817909838631749},  {1, -0.2263730512931943}, {2, 0.29363288078457117},
      {-1, 0.9001262886449695},  {57, 0.20434398483484983}, {58, 0.22372510377317667},
  };
  for (const Case& c : cases) EXPECT_NEAR(LatticeValue(c.n), c.value, kEps) << "n = " << c.n;
  // Shifts and products wrap at 32 bits instead of overflowing.
  for (int32_t n : {INT32_MAX, INT32_MIN, 123456789}) {
    EXPECT_GT(LatticeValue(n), -1.0);
    EXPECT_LE(LatticeValue(n), 1.0);
  }
}

TEST(ValueNoise, OneDimensionalOctaves) {
  struct Case {
    const char* name;
    int octaves;
    double x, wavelength, persistence, value;
  } cases[] = {
      {"mid_cell", 1, 0.5, 1, 0.5, -0.25408201693519517},
      {"negative_mirrors_cell_zero", 1, -0.5, 1, 0.5, -0.25408201693519517},
      {"two_octaves", 2, 0.25, 1, 0.5, -0.4007162237782371},
      {"three_octaves_wavelength_2", 3, 1.5, 2, 0.7, -0.3369686165708723},
      // At x = 0 every octave sits on lattice point 0: (1 + 0.5 + 0.25) * L(0).
      {"origin", 3, 0, 5, 0.5, 1.75 * -0.2817909838631749},
      {"no_octaves", 0, 0.3, 1, 0.5, 0},
      {"negative_octaves", -2, 0.3, 1, 0.5, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PerlinNoise1D(c.octaves, c.x, c.wavelength, c.persistence), c.value, kEps)
        << c.name;
}

TEST(ValueNoise, OneDimensionalDegenerateInputsStayFinite) {
  // A zero wavelength or a huge coordinate cannot be split into a cell; it samples cell 0.
  EXPECT_TRUE(std::isfinite(PerlinNoise1D(2, 1.0, 0.0, 0.5)));
  EXPECT_TRUE(std::isfinite(PerlinNoise1D(2, 1e300, 1.0, 0.5)));
}

TEST(ValueNoise, TwoDimensionalSmoothedLattice) {
  EXPECT_NEAR(SmoothNoise2D(0, 0), 0.007429826073348522, kEps);
  EXPECT_NEAR(SmoothNoise2D(0.5, 0.25), -0.029127677145879716, kEps);
  EXPECT_NEAR(SmoothNoise2D(2.75, -1.5), -0.011761971894884482, kEps);
}

TEST(ValueNoise, TwoDimensionalOctavesSwapTheCoordinates) {
  const ValueNoise2DParams params{0.5, 0.1, 3, 7};
  EXPECT_NEAR(PerlinNoise2D(params, 2.0, 5.0), 0.3174073995891957, kEps);
  EXPECT_NEAR(PerlinNoise2D(params, 5.0, 2.0), 0.05958592366613452, kEps);
  EXPECT_EQ(PerlinNoise2D({0.5, 0.1, 0, 7}, 2.0, 5.0), 0.0);
}

}  // namespace
