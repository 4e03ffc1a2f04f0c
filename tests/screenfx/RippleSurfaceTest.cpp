// The water ring's simulation: grid sizes and their clamps, the spiral strip, the refraction
// table, a seeded drop and step against values worked out by hand, the limits that keep the
// field finite, and the default-pool buffers on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Random.h"
#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"
#include "screenfx/VQ_RippleSurface.h"

namespace {

TEST(RippleSurface, GridSizesAndTheirClamps) {
  const double kNan = std::nan("");
  const struct {
    const char* what;
    double w, h, fr, fc;
    int columns, rows;
  } cases[] = {
      {"16:9 defaults", 30 / 0.5625, 30, 1, 1, 128, 72},
      {"square, column density 100", 30, 30, 1, 2, 256, 256},
      {"past 65536: 65536 div rows", 30, 30, 1, 3, 170, 384},
      {"column density 2^32 - 1", 30, 30, 1, 4294967295.0 * 0.01 + 1, 4, 16384},
      {"aspect 1:100", 3000, 30, 1, 1, 128, 4},
      {"aspect 100:1", 0.3, 30, 1, 1, 4, 12800},
      {"zero width", 0, 30, 1, 1, 4, 16384},
      {"zero height", 30, 0, 1, 1, 128, 4},
      {"NaN factors", 30, 30, kNan, kNan, 4, 4},
      {"odd sizes made even", 30, 30, 1, 101.0 / 128, 100, 100},
  };
  for (const auto& c : cases) {
    int columns = 0, rows = 0;
    VQ_RippleSurface::GridSize(c.w, c.h, c.fr, c.fc, columns, rows);
    EXPECT_EQ(columns, c.columns) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_LE(columns * rows, VQ_RippleSurface::kMaxVertices) << c.what;
  }
}

TEST(RippleSurface, SpiralOfAFourByFourGrid) {
  const std::vector<uint16_t> want = {
      0, 4, 1, 5, 2, 6, 3, 7,    // the top row, left to right
      7, 6, 11, 10, 15, 14,      // down the right side
      14, 10, 13, 9, 12, 8,      // the bottom row, right to left
      8, 9, 4, 5,                // up the left side
      5, 9, 6, 10, 10, 9, 9, 5}; // the inner ring
  EXPECT_EQ(VQ_RippleSurface::SpiralIndices(4, 4), want);
  // Every grid gets exactly twice its vertex count, all of them vertices of the grid.
  for (auto [columns, rows] : {std::pair{128, 72}, {4, 16384}, {256, 256}, {6, 4}}) {
    const std::vector<uint16_t> spiral = VQ_RippleSurface::SpiralIndices(columns, rows);
    ASSERT_EQ(spiral.size(), 2u * static_cast<size_t>(columns * rows));
    for (uint16_t i : spiral) ASSERT_LT(i, columns * rows);
    // Both halves of every cell are covered (no seams where the strip turns; the innermost
    // ring of two rows or columns is drawn there and back).
    std::vector<int> covered(static_cast<size_t>(columns * rows), 0);
    for (size_t k = 2; k < spiral.size(); ++k) {
      const int a = spiral[k - 2], b = spiral[k - 1], c = spiral[k];
      if (a == b || b == c || a == c) continue;
      const int r0 = std::min({a, b, c}) / columns, c0 = std::min({a % columns, b % columns, c % columns});
      covered[static_cast<size_t>(r0 * columns + c0)] += 1;
    }
    for (int r = 0; r + 1 < rows; ++r)
      for (int c = 0; c + 1 < columns; ++c)
        ASSERT_GE(covered[static_cast<size_t>(r * columns + c)], 2) << columns << "x" << rows << " " << c << "," << r;
  }
}

TEST(RippleSurface, RefractionEntries) {
  // c = i / 256; s1 = sin acos c; s2 = s1 / 1.333; a = cos asin s2 (s1 / s2) - c; b = -s2 / s1.
  const struct {
    int index;
    float a, b;
    uint32_t color;
  } cases[] = {{0, 0.881413f, -0.750188f, 0xFD000000u},
               {128, 0.513355f, -0.750188f, 0x1F000000u},
               {255, 0.333978f, -0.750188f, 0u},
               {-1, 0.881413f, -0.750188f, 0xFD000000u},
               {-300, 0.881413f, -0.750188f, 0xFD000000u}};
  for (const auto& c : cases) {
    const VQ_RefractionEntry e = VQ_RippleSurface::Refraction(c.index);
    EXPECT_NEAR(e.a, c.a, 2e-6f) << c.index;
    EXPECT_NEAR(e.b, c.b, 2e-6f) << c.index;
    EXPECT_EQ(e.color, c.color) << c.index;
  }
}

TEST(RippleSurface, SeededDropAndOneStepOnASixBySixGrid) {
  VQ_RippleSurface surface;
  surface.SetSize(30, 30, 1, 6.0f / 128.0f);  // no device: the field only
  ASSERT_EQ(surface.columns, 6);
  ASSERT_EQ(surface.rows, 6);
  EXPECT_FALSE(surface.HasBuffers());
  base::SRand(1);
  surface.Drop();  // Rand 41 and 18467: column 41 % 4 + 1 = 2, row 18467 % 4 + 1 = 4
  EXPECT_FLOAT_EQ(surface.Velocity(2, 4), -0.125f);
  EXPECT_FLOAT_EQ(surface.Velocity(1, 4), -0.0625f);
  EXPECT_FLOAT_EQ(surface.Velocity(3, 5), -0.03125f);
  EXPECT_FLOAT_EQ(surface.Velocity(2, 2), 0.0f);
  surface.Simulate();
  const float want[6][6] = {
      {0.017355f, 0.017355f, 0.017355f, 0.017355f, 0.017355f, 0.017355f},
      {0.017355f, 0.044369f, 0.049108f, 0.049605f, 0.047751f, 0.017355f},
      {0.017355f, 0.029884f, 0.026821f, 0.037162f, 0.048229f, 0.017355f},
      {0.017355f, -0.065201f, -0.134847f, -0.058390f, 0.033000f, 0.017355f},
      {0.017355f, -0.122971f, -0.240823f, -0.117187f, 0.026382f, 0.017355f},
      {0.017355f, 0.017355f, 0.017355f, 0.017355f, 0.017355f, 0.017355f}};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(surface.Height(c, r), want[r][c], 2e-6f) << r << c;
  EXPECT_NEAR(surface.Velocity(2, 4), -0.015264f, 2e-6f);
}

TEST(RippleSurface, DampingAndHeightScaleStayBelowDivergence) {
  const struct {
    float damping, scale, wantDamping, wantScale;
  } limits[] = {
      {0.99f, 11.8f, 0.99f, 11.8f},              // height-scale value 540: plays unchanged
      {1.017f, 21.0f, 0.999f, 5.95f * 1.999f},   // damping value 200, height-scale value 1000
      {0.9f, 11.4f, 0.9f, 5.95f * 1.9f},         // damping value 0, height-scale value 520
  };
  for (const auto& l : limits) {
    EXPECT_FLOAT_EQ(VQ_RippleSurface::StableDamping(l.damping), l.wantDamping);
    EXPECT_FLOAT_EQ(VQ_RippleSurface::StableHeightScale(l.scale, l.damping), l.wantScale);
  }
  for (const auto& l : limits) {
    VQ_RippleSurface surface;
    surface.SetSize(30, 30, 1, 16.0f / 128.0f);
    surface.damping = l.damping;
    surface.heightScale = l.scale;
    base::SRand(7);
    for (int step = 0; step < 10000; ++step) {
      if (step % 60 == 0) surface.Drop();
      surface.Simulate();
    }
    for (const auto& cell : surface.field) {
      ASSERT_TRUE(std::isfinite(cell.height)) << l.damping << " " << l.scale;
      ASSERT_TRUE(std::isfinite(cell.velocity)) << l.damping << " " << l.scale;
    }
    EXPECT_EQ(surface.damping, l.damping);  // the stored values stay
  }
}

TEST(RippleSurface, FlatSurfaceVerticesAndRaysThatMissTheSphere) {
  for (float w : {30.0f, 3000.0f}) {
    VQ_RippleSurface surface;
    surface.SetSize(w, 30, 1, 4.0f / 128.0f);
    std::vector<VQ_RingVertex> v(static_cast<size_t>(surface.vertexCount));
    surface.WriteVertices({0, 120, 0}, v.data());
    for (int r = 0; r < surface.rows; ++r) {
      for (int c = 0; c < surface.columns; ++c) {
        const VQ_RingVertex& a = v[surface.Index(c, r)];
        ASSERT_TRUE(std::isfinite(a.u) && std::isfinite(a.v)) << w << " " << c << " " << r;
        EXPECT_FLOAT_EQ(a.ny, 1.0f);
        // Mirror images about the centre sample mirrored points.
        const VQ_RingVertex& b = v[surface.Index(surface.columns - 1 - c, surface.rows - 1 - r)];
        EXPECT_NEAR(a.u + b.u, 1.0f, 1e-5f) << w;
        EXPECT_NEAR(a.v + b.v, 1.0f, 1e-5f) << w;
      }
    }
    EXPECT_FLOAT_EQ(v[0].x, -w / 2);
    EXPECT_FLOAT_EQ(v[0].z, -15.0f);
  }
}

class RippleBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::PresentParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 48;
    device_ = gfx::Device::CreateNull(params);
    SetResourceDevice(device_.get());
  }
  void TearDown() override { SetResourceDevice(nullptr); }
  int Draws() const {
    int n = 0;
    for (const std::string& c : device_->GetTrace().Calls())
      n += c.rfind("DrawIndexedPrimitive", 0) == 0;
    return n;
  }
  std::unique_ptr<gfx::Device> device_;
};

TEST_F(RippleBuffers, StepAndDrawUseTheBuffersAndDoNothingWithout) {
  VQ_RippleSurface surface;
  surface.SetSize(30 / 0.5625f, 30, 1, 1);
  ASSERT_TRUE(surface.HasBuffers());
  EXPECT_EQ(surface.vertexCount, 128 * 72);
  base::SRand(3);
  surface.Drop();
  surface.Step({0, 120, 0});
  device_->GetTrace().Clear();
  EXPECT_EQ(surface.Draw(*device_), gfx::Result::Ok);
  EXPECT_EQ(Draws(), 1);

  // A lost device: no buffers, so nothing is locked, stepped or drawn.
  surface.ReleaseBuffers();
  const std::vector<VQ_RippleSurface::Cell> before = surface.field;
  surface.Step({0, 120, 0});
  device_->GetTrace().Clear();
  EXPECT_EQ(surface.Draw(*device_), gfx::Result::Ok);
  EXPECT_EQ(Draws(), 0);
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(surface.field[i].height, before[i].height);
  EXPECT_TRUE(surface.CreateBuffers());
}

}  // namespace
