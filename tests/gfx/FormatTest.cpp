// Vertex formats by FVF code and texture format sizes.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/Dxt.h"
#include "gfx/State.h"

namespace {

using namespace gfx;

struct FvfCase {
  uint32_t fvf;
  uint32_t stride;
  int diffuse, normal, tex0, tex1;
  bool rhw;
};

TEST(Fvf, LayoutsOfTheFormatsTheEngineDraws) {
  const FvfCase cases[] = {
      {0x002, 12, -1, -1, -1, -1, false},  // XYZ
      {0x042, 16, 12, -1, -1, -1, false},  // XYZ|DIFFUSE
      {0x044, 20, 16, -1, -1, -1, true},   // XYZRHW|DIFFUSE
      {0x102, 20, -1, -1, 12, -1, false},  // XYZ|TEX1
      {0x112, 32, -1, 12, 24, -1, false},  // XYZ|NORMAL|TEX1
      {0x142, 24, 12, -1, 16, -1, false},  // XYZ|DIFFUSE|TEX1
      {0x144, 28, 16, -1, 20, -1, true},   // XYZRHW|DIFFUSE|TEX1
      {0x152, 36, 24, 12, 28, -1, false},  // XYZ|NORMAL|DIFFUSE|TEX1
      {0x202, 28, -1, -1, 12, 20, false},  // XYZ|TEX2
  };
  for (const auto& c : cases) {
    const FvfLayout l = DecodeFvf(c.fvf);
    ASSERT_TRUE(l.valid) << std::hex << c.fvf;
    EXPECT_EQ(l.stride, c.stride) << std::hex << c.fvf;
    EXPECT_EQ(l.diffuse, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(l.normal, c.normal) << std::hex << c.fvf;
    EXPECT_EQ(l.texCount > 0 ? l.tex[0] : -1, c.tex0) << std::hex << c.fvf;
    EXPECT_EQ(l.texCount > 1 ? l.tex[1] : -1, c.tex1) << std::hex << c.fvf;
    EXPECT_EQ(l.rhw, c.rhw) << std::hex << c.fvf;
  }
  // Coordinate sizes other than two floats.
  const FvfLayout three = DecodeFvf(0x102 | FvfTexCoordSize3(0));
  EXPECT_EQ(three.texSize[0], 3);
  EXPECT_EQ(three.stride, 24u);
  // Not drawable: no position, a normal on transformed vertices, nine sets.
  EXPECT_FALSE(DecodeFvf(0x040).valid);
  EXPECT_FALSE(DecodeFvf(0x014).valid);
  EXPECT_FALSE(DecodeFvf(0x902).valid);
}

TEST(Format, PitchesAndBlockSizes) {
  EXPECT_EQ(FormatPitch(Format::A8R8G8B8, 5), 20u);
  EXPECT_EQ(FormatPitch(Format::A8, 5), 5u);
  EXPECT_EQ(FormatPitch(Format::V8U8, 5), 10u);
  EXPECT_EQ(FormatPitch(Format::V16U16, 5), 20u);
  EXPECT_EQ(FormatPitch(Format::Dxt1, 5), 16u);  // two blocks of 8 bytes
  EXPECT_EQ(FormatPitch(Format::Dxt5, 1), 16u);
  EXPECT_EQ(FormatRows(Format::Dxt3, 5), 2u);
  EXPECT_EQ(FormatRows(Format::A8R8G8B8, 5), 5u);
}

TEST(Dxt, DecodesColourAndAlphaBlocks) {
  // DXT1: colour 0 = pure red (0xF800), colour 1 = pure blue (0x001F); indices 0,1,2,3 in the
  // first row, the rest 0.
  const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
  std::vector<uint8_t> out = DecodeDxt(Format::Dxt1, dxt1, 4, 4);
  ASSERT_EQ(out.size(), 64u);
  auto px = [&](int i) { return std::vector<int>{out[i * 4 + 2], out[i * 4 + 1], out[i * 4], out[i * 4 + 3]}; };
  EXPECT_EQ(px(0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(px(1), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(px(2), (std::vector<int>{170, 0, 85, 255}));  // 2/3 red + 1/3 blue
  EXPECT_EQ(px(5), (std::vector<int>{255, 0, 0, 255}));
  // Colour 0 <= colour 1 selects the three-colour mode with transparent index 3.
  const std::vector<uint8_t> punch = {0x1F, 0x00, 0x00, 0xF8, 0b11000000, 0, 0, 0};
  out = DecodeDxt(Format::Dxt1, punch, 4, 4);
  EXPECT_EQ(out[3 * 4 + 3], 0);
  // DXT5 alpha: a0 = 255, a1 = 0, first pixel index 1 (a1), second index 0.
  std::vector<uint8_t> dxt5(16, 0);
  dxt5[0] = 255;
  dxt5[1] = 0;
  dxt5[2] = 0b00000001;
  out = DecodeDxt(Format::Dxt5, dxt5, 4, 4);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[7], 255);
  // Too short.
  EXPECT_TRUE(DecodeDxt(Format::Dxt1, std::vector<uint8_t>(7), 4, 4).empty());
}

}  // namespace
