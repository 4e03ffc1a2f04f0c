// The triangle resampler against a floating-point triangle filter of the same kernel (the
// general resampler of the stb library): enlarging, shrinking, odd ratios, one-pixel pictures
// and mixed directions all agree within one step per channel; a uniform picture stays uniform.
// A texture's mip chain (2x2, then 2x1 and 1x1 blocks once a side is 1) agrees the same way
// with that library's box filter.
#include "gfx/image/Resample.h"
#include "gfx/image/TextureImage.h"

#include <gtest/gtest.h>
#include <stb_image_resize.h>

#include <cstdlib>
#include <string>

namespace {

std::vector<uint8_t> Pattern(uint32_t w, uint32_t h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      seed = seed * 1103515245u + 12345u;
      p[0] = uint8_t(x * 255 / std::max(1u, w - 1));        // ramps
      p[1] = uint8_t(y * 255 / std::max(1u, h - 1));
      p[2] = uint8_t((seed >> 16) & 0xFF);                 // noise
      p[3] = uint8_t(((x / 3 + y / 3) % 2) ? 255 : 0);     // hard edges
    }
  return px;
}

// The stb library's floating-point resampler with `filter`, edges clamped.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& src, uint32_t w, uint32_t h,
                               uint32_t ow, uint32_t oh, stbir_filter filter) {
  std::vector<uint8_t> out(size_t(ow) * oh * 4);
  stbir_resize_uint8_generic(src.data(), int(w), int(h), 0, out.data(), int(ow), int(oh), 0, 4,
                             STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, filter,
                             STBIR_COLORSPACE_LINEAR, nullptr);
  return out;
}

TEST(Resample, TriangleAgreesWithAFloatingPointFilter) {
  struct Case {
    uint32_t w, h, ow, oh;
  };
  const Case cases[] = {
      {160, 120, 256, 128},  // enlarge, shrink height
      {100, 75, 128, 128},   // enlarge both, odd ratio
      {300, 200, 128, 64},   // shrink both by non-integer factors
      {512, 512, 64, 64},    // shrink by 8
      {1, 1, 16, 8},         // one pixel everywhere
      {1, 37, 4, 64},        // a single column
      {37, 1, 64, 4},        // a single row
      {7, 5, 1, 1},          // everything into one pixel
      {64, 64, 64, 32},      // only one direction changes
      {16384, 1, 1, 1},      // thousands of taps, most weights below one step
      {20000, 1, 2, 1},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " -> " +
                             std::to_string(c.ow) + "x" + std::to_string(c.oh);
    const std::vector<uint8_t> src = Pattern(c.w, c.h);
    const std::vector<uint8_t> ours = gfx::ResampleTriangle(src, c.w, c.h, c.ow, c.oh);
    const std::vector<uint8_t> ref = Reference(src, c.w, c.h, c.ow, c.oh, STBIR_FILTER_TRIANGLE);
    ASSERT_EQ(ours.size(), ref.size()) << name;
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      const int d = std::abs(int(ours[i]) - int(ref[i]));
      if (d > worst) worst = d, at = i;
    }
    EXPECT_LE(worst, 1) << name << ": pixel " << at / 4 << " channel " << at % 4 << " is "
                        << int(ours[at]) << ", expected " << int(ref[at]);
  }
}

TEST(Resample, UniformStaysUniformAndBadSizesGiveNothing) {
  std::vector<uint8_t> src(size_t(13) * 9 * 4);
  for (size_t i = 0; i < src.size(); i += 4) {
    src[i] = 10, src[i + 1] = 200, src[i + 2] = 255, src[i + 3] = 0;
  }
  const std::vector<uint8_t> out = gfx::ResampleTriangle(src, 13, 9, 32, 5);
  ASSERT_EQ(out.size(), size_t(32) * 5 * 4);
  for (size_t i = 0; i < out.size(); i += 4) {
    ASSERT_EQ(out[i], 10);
    ASSERT_EQ(out[i + 1], 200);
    ASSERT_EQ(out[i + 2], 255);
    ASSERT_EQ(out[i + 3], 0);
  }
  EXPECT_TRUE(gfx::ResampleTriangle(src, 0, 9, 4, 4).empty());
  EXPECT_TRUE(gfx::ResampleTriangle(src, 13, 9, 0, 4).empty());
  EXPECT_TRUE(gfx::ResampleTriangle(src, 14, 9, 4, 4).empty());  // fewer bytes than pixels
}

TEST(Resample, MipLevelsAreBoxAveragesOfTheLevelAbove) {
  gfx::Picture p;
  p.file = gfx::PictureFile::Png;
  p.format = gfx::PixelFormat::A8R8G8B8;
  p.levels.push_back({32, 4, Pattern(32, 4)});
  gfx::TextureRequest req;
  req.mip_levels = gfx::kDefault;
  const std::optional<gfx::TextureImage> t = gfx::BuildTextureImage(p, req);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->levels.size(), 6u);  // 32x4, 16x2, 8x1, 4x1, 2x1, 1x1
  EXPECT_EQ(t->levels[0].bytes, p.levels[0].bytes);
  for (size_t i = 1; i < t->levels.size(); ++i) {
    const gfx::PictureLevel& above = t->levels[i - 1];
    const gfx::PictureLevel& level = t->levels[i];
    const std::vector<uint8_t> ref =
        Reference(above.bytes, above.width, above.height, level.width, level.height,
                  STBIR_FILTER_BOX);
    ASSERT_EQ(level.bytes.size(), ref.size()) << "level " << i;
    for (size_t k = 0; k < ref.size(); ++k)
      ASSERT_LE(std::abs(int(level.bytes[k]) - int(ref[k])), 1) << "level " << i << " byte " << k;
  }
}

}  // namespace
