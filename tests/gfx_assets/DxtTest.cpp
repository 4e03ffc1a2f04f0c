// S3TC blocks: hand-written blocks against hand-computed pixels, the fixtures ImageMagick wrote,
// and encode/decode round trips (1-bit alpha of DXT1 included).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gfx/image/Dxt.h"
#include "gfx/image/PictureDecoder.h"

namespace gfx {
namespace {

std::vector<uint8_t> Pixel(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x,
                           uint32_t y) {
  const auto at = bgra.begin() + (size_t(y) * width + x) * 4;
  return std::vector<uint8_t>(at, at + 4);
}

using Px = std::vector<uint8_t>;  // B, G, R, A

TEST(Dxt, DecodesHandWrittenDxt1Blocks) {
  // Four-colour block: c0 = red (0xF800) > c1 = blue (0x001F); indices 0,1,2,3 in row 0.
  const std::vector<uint8_t> four = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
  std::vector<uint8_t> px = DecodeDxt(PixelFormat::DXT1, 4, 4, four);
  EXPECT_EQ(Pixel(px, 4, 0, 0), (Px{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(px, 4, 1, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(px, 4, 2, 0), (Px{85, 0, 170, 255}));   // 2/3 red + 1/3 blue
  EXPECT_EQ(Pixel(px, 4, 3, 0), (Px{170, 0, 85, 255}));   // 1/3 red + 2/3 blue
  // Three-colour block: c0 = blue <= c1 = red; index 2 is the mean, index 3 transparent black.
  const std::vector<uint8_t> three = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
  px = DecodeDxt(PixelFormat::DXT1, 4, 4, three);
  EXPECT_EQ(Pixel(px, 4, 2, 0), (Px{127, 0, 127, 255}));
  EXPECT_EQ(Pixel(px, 4, 3, 0), (Px{0, 0, 0, 0}));
}

TEST(Dxt, DecodesHandWrittenDxt3AndDxt5Alpha) {
  // DXT3: explicit 4-bit alpha, pixel 0 = 0xF, pixel 1 = 0x8; white colour block.
  std::vector<uint8_t> dxt3(16, 0);
  dxt3[0] = 0x8F;
  dxt3[8] = dxt3[9] = dxt3[10] = dxt3[11] = 0xFF;
  std::vector<uint8_t> px = DecodeDxt(PixelFormat::DXT3, 4, 4, dxt3);
  EXPECT_EQ(Pixel(px, 4, 0, 0), (Px{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(px, 4, 1, 0)[3], 136);
  EXPECT_EQ(Pixel(px, 4, 2, 0)[3], 0);
  // DXT5: a0 = 200 > a1 = 60 (eight steps); pixel 0 index 0, pixel 1 index 1, pixel 2 index 2.
  std::vector<uint8_t> dxt5(16, 0);
  dxt5[0] = 200, dxt5[1] = 60;
  dxt5[2] = 0b10001000;  // indices 0 (000), 1 (001), 2 (010) packed 3 bits each
  px = DecodeDxt(PixelFormat::DXT5, 4, 4, dxt5);
  EXPECT_EQ(Pixel(px, 4, 0, 0)[3], 200);
  EXPECT_EQ(Pixel(px, 4, 1, 0)[3], 60);
  EXPECT_EQ(Pixel(px, 4, 2, 0)[3], (6 * 200 + 60) / 7);
  // a0 <= a1: six steps, index 6 = 0 and index 7 = 255.
  dxt5[0] = 10, dxt5[1] = 20;
  dxt5[2] = 0b00111110;  // pixel 0 index 6, pixel 1 index 7
  px = DecodeDxt(PixelFormat::DXT5, 4, 4, dxt5);
  EXPECT_EQ(Pixel(px, 4, 0, 0)[3], 0);
  EXPECT_EQ(Pixel(px, 4, 1, 0)[3], 255);
}

std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/images/" + name,
                   std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

TEST(Dxt, DecodesFixtureBlocks) {
  const struct {
    const char* file;
    PixelFormat format;
    int green_alpha;  // of the top-right quadrant
    int tolerance;
  } cases[] = {
      {"quad_dxt1.dds", PixelFormat::DXT1, 255, 0},
      {"quad_alpha_dxt5.dds", PixelFormat::DXT5, 128, 1},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<Picture> p = DecodePicture(ReadFixture(c.file), {}, &error);
    ASSERT_TRUE(p) << c.file << ": " << error;
    ASSERT_EQ(p->format, c.format) << c.file;
    const std::vector<uint8_t> px = DecodeDxt(p->format, 8, 8, p->levels[0].bytes);
    EXPECT_EQ(Pixel(px, 8, 1, 1), (Px{0, 0, 255, 255})) << c.file;
    const Px green = Pixel(px, 8, 6, 1);
    EXPECT_EQ(green[1], 255) << c.file;
    EXPECT_NEAR(green[3], c.green_alpha, c.tolerance) << c.file;
    EXPECT_EQ(Pixel(px, 8, 6, 6), (Px{255, 255, 255, 255})) << c.file;
  }
}

struct RoundTrip {
  const char* name;
  PixelFormat format;
  uint32_t width, height;
  int colour_tolerance, alpha_tolerance;
};

class DxtRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// A diagonal gradient with a transparent hole and a soft alpha ramp survives encode + decode.
TEST_P(DxtRoundTrip, KeepsPixelsWithinTolerance) {
  const RoundTrip& c = GetParam();
  std::vector<uint8_t> src(size_t(c.width) * c.height * 4);
  for (uint32_t y = 0; y < c.height; ++y) {
    for (uint32_t x = 0; x < c.width; ++x) {
      uint8_t* p = &src[(size_t(y) * c.width + x) * 4];
      const uint32_t t = (x + y) * 255 / (c.width + c.height - 2);
      p[0] = uint8_t(t);
      p[1] = uint8_t(255 - t);
      p[2] = 128;
      p[3] = (x < 2 && y < 2) ? 0 : uint8_t(c.format == PixelFormat::DXT1 ? 255 : 60 + x * 20);
    }
  }
  const std::vector<uint8_t> blocks = EncodeDxt(c.format, c.width, c.height, src);
  ASSERT_EQ(blocks.size(), LevelBytes(c.format, c.width, c.height));
  const std::vector<uint8_t> out = DecodeDxt(c.format, c.width, c.height, blocks);
  for (size_t i = 0; i < src.size(); i += 4) {
    const bool hole = src[i + 3] == 0;
    EXPECT_NEAR(out[i + 3], src[i + 3], hole ? 0 : c.alpha_tolerance) << "pixel " << i / 4;
    if (hole) continue;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(out[i + k], src[i + k], c.colour_tolerance) << "pixel " << i / 4 << " ch " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DxtRoundTrip,
    ::testing::Values(RoundTrip{"dxt1_transparent_hole", PixelFormat::DXT1, 8, 8, 28, 0},
                      RoundTrip{"dxt1_odd_size", PixelFormat::DXT1, 5, 3, 48, 0},
                      RoundTrip{"dxt3", PixelFormat::DXT3, 8, 8, 24, 9},
                      RoundTrip{"dxt5", PixelFormat::DXT5, 8, 4, 24, 9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfx
