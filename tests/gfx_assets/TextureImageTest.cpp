// The texture-creation rules: sizes, filters, levels, formats and colour key, on small
// synthetic pictures whose every pixel is known.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "gfx/image/Dxt.h"
#include "gfx/image/PictureDecoder.h"
#include "gfx/image/TextureImage.h"

namespace gfx {
namespace {

// width x height, left half red, right half blue, opaque (X8R8G8B8 as a JPEG would give).
Picture Halves(uint32_t width, uint32_t height, PixelFormat format = PixelFormat::X8R8G8B8) {
  // The file kind is only a label here, since the pixels below are made by hand and never pass
  // through a decoder.
  Picture p;
  p.file = PictureFile::Png;
  p.format = format;
  // Four bytes per pixel with no row padding. This is the picture's only level, so a request for
  // the file's own level count resolves to 1.
  PictureLevel level{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* px = &level.bytes[(size_t(y) * width + x) * 4];
      // Integer division puts the colour edge on a whole column: at width 100, columns 0 to 49 are
      // red and 50 to 99 blue.
      const bool left = x < width / 2;
      // Bytes run B, G, R, A. Alpha is written as 255 for either format, so the same pixels serve
      // the tests with and without an alpha channel.
      px[0] = left ? 0 : 255, px[1] = 0, px[2] = left ? 255 : 0, px[3] = 255;
    }
  p.levels.push_back(std::move(level));
  return p;
}

// Copies one pixel out as four bytes so that a failed comparison prints its channels. It works
// only on uncompressed 4-byte levels and does no bounds check, so x and y must lie inside the
// level: in a 128x64 level, (127, 63) starts at byte 32764, the last pixel of 32768 bytes.
std::vector<uint8_t> At(const PictureLevel& level, uint32_t x, uint32_t y) {
  const auto it = level.bytes.begin() + (size_t(y) * level.width + x) * 4;
  return std::vector<uint8_t>(it, it + 4);
}

using Px = std::vector<uint8_t>;
// In B, G, R, A order, like the pixels Halves writes. kClear has zero alpha as well as zero
// colour, which sets it apart from opaque black.
const Px kRed = {0, 0, 255, 255}, kBlue = {255, 0, 0, 255}, kClear = {0, 0, 0, 0};

// One row of the sizing table: the name, then what the request asks for, then the size and level
// count the texture must get from a 100x50 picture.
struct SizeCase {
  const char* name;
  uint32_t width, height, levels;
  uint32_t want_width, want_height, want_levels;
};

class TextureSizing : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextureSizing, FromA100x50Picture) {
  const SizeCase& c = GetParam();
  TextureRequest req;
  req.width = c.width, req.height = c.height, req.mip_levels = c.levels;
  std::string error;
  std::optional<TextureImage> t = BuildTextureImage(Halves(100, 50), req, &error);
  // A refused request yields an empty optional and a reason in error, so the test has to stop here
  // before t is dereferenced.
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->Width(), c.want_width);
  EXPECT_EQ(t->Height(), c.want_height);
  EXPECT_EQ(t->levels.size(), c.want_levels);
  EXPECT_EQ(t->info.width, 100u) << "the information is the picture's";
  EXPECT_EQ(t->info.height, 50u);
  for (size_t i = 0; i < t->levels.size(); ++i) {
    // Each level halves the one above and stops at 1: from 128, level 3 is 16 wide and level 7 is
    // 1. The byte count that follows shows that the levels stay uncompressed and tightly packed.
    EXPECT_EQ(t->levels[i].width, std::max(1u, c.want_width >> i));
    EXPECT_EQ(t->levels[i].bytes.size(), size_t(t->levels[i].width) * t->levels[i].height * 4);
  }
}

// Default and zero sizes round each side up to a power of two, 100 to 128 and 50 to 64. A full
// chain from 128 runs 128, 64, 32, 16, 8, 4, 2, 1, so a request for 20 levels is cut to 8. The
// lambda's strings become test name suffixes, which GoogleTest requires to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextureSizing,
    ::testing::Values(SizeCase{"default_rounds_up", kDefault, kDefault, 1, 128, 64, 1},
                      SizeCase{"zero_rounds_up", 0, 0, 1, 128, 64, 1},
                      SizeCase{"nonpow2_keeps", kDefaultNonPow2, kDefaultNonPow2, 1, 100, 50, 1},
                      SizeCase{"from_file_keeps", kFromFile, kFromFile, 1, 100, 50, 1},
                      SizeCase{"explicit", 32, 16, 1, 32, 16, 1},
                      SizeCase{"full_chain", kDefault, kDefault, kDefault, 128, 64, 8},
                      SizeCase{"zero_levels_full_chain", kDefault, kDefault, 0, 128, 64, 8},
                      SizeCase{"levels_clamped", kDefault, kDefault, 20, 128, 64, 8},
                      SizeCase{"levels_from_file", kDefault, kDefault, kFromFile, 128, 64, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureImage, FilterNoneCopiesIntoTopLeftAndLeavesTheRestClear) {
  TextureRequest req;
  req.filter = uint32_t(PictureFilter::None);
  req.mip_levels = 1;
  std::optional<TextureImage> t =
      BuildTextureImage(Halves(100, 50, PixelFormat::A8R8G8B8), req);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->Width(), 128u);
  const PictureLevel& l = t->levels[0];
  // The probes sit on both sides of each border: columns 49 and 50 around the colour edge, 99 and
  // 100 around the picture's right side, rows 49 and 50 around its bottom. A shift or stretch by a
  // single pixel would fail one of them.
  EXPECT_EQ(At(l, 0, 0), kRed);
  EXPECT_EQ(At(l, 49, 49), kRed);
  EXPECT_EQ(At(l, 50, 0), kBlue);
  EXPECT_EQ(At(l, 99, 49), kBlue);
  EXPECT_EQ(At(l, 100, 0), kClear);
  EXPECT_EQ(At(l, 127, 63), kClear);
  EXPECT_EQ(At(l, 0, 50), kClear);
  // The engine's extent factor: the picture covers 100/128 of the texture.
  EXPECT_FLOAT_EQ(float(t->info.width) / float(t->Width()), 0.78125f);
  // Without alpha in the format the uncovered part reads as opaque black.
  t = BuildTextureImage(Halves(100, 50), req);
  ASSERT_TRUE(t);
  EXPECT_EQ(At(t->levels[0], 127, 63), (Px{0, 0, 0, 255}));
}

// Stretching 100 columns to 128 moves the colour edge from 50 to 64. The inner probes at columns
// 20 and 110 stay well away from it, so exact colours can be expected from the blending filters
// too, and pure corners show that nothing from outside the picture is mixed in.
TEST(TextureImage, ScalingFiltersFillTheTexture) {
  for (uint32_t filter : {kDefault, uint32_t(PictureFilter::Triangle),
                          uint32_t(PictureFilter::Linear), uint32_t(PictureFilter::Box),
                          uint32_t(PictureFilter::Point)}) {
    TextureRequest req;
    req.filter = filter;
    req.mip_levels = 1;
    std::optional<TextureImage> t = BuildTextureImage(Halves(100, 50), req);
    ASSERT_TRUE(t);
    const PictureLevel& l = t->levels[0];
    EXPECT_EQ(At(l, 0, 0), kRed) << "filter " << filter;
    EXPECT_EQ(At(l, 127, 63), kBlue) << "filter " << filter;
    EXPECT_EQ(At(l, 20, 40), kRed) << "filter " << filter;
    EXPECT_EQ(At(l, 110, 10), kBlue) << "filter " << filter;
  }
}

// 64x32 is already a power of two on both sides, so default sizing leaves it alone. Equal bytes
// prove that the default filter does not soften the red and blue edge when no scaling is needed.
TEST(TextureImage, SameSizeIsCopiedExactly) {
  TextureRequest req;
  req.mip_levels = 1;
  const Picture p = Halves(64, 32);
  std::optional<TextureImage> t = BuildTextureImage(p, req);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->levels[0].bytes, p.levels[0].bytes);
}

TEST(TextureImage, MipFilterNoneKeepsTopLeftBoxAverages) {
  // 4x4: top-left 2x2 red, the rest blue.
  Picture p = Halves(4, 4);
  // Only blue and red are rewritten; green 0 and alpha 255 remain from Halves.
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      uint8_t* px = &p.levels[0].bytes[(y * 4 + x) * 4];
      const bool red = x < 2 && y < 2;
      px[0] = red ? 0 : 255, px[2] = red ? 255 : 0;
    }
  TextureRequest req;
  // Two levels, 4x4 and 2x2, are enough to tell the filters apart. Pixel (1, 1) of the smaller one
  // decides: without a filter it is pixel (1, 1) of level 0, which is red, while the box filter
  // averages the bottom-right 2x2, which is all blue.
  req.mip_levels = 2;
  req.mip_filter = uint32_t(PictureFilter::None);
  std::optional<TextureImage> none = BuildTextureImage(p, req);
  req.mip_filter = kDefault;
  std::optional<TextureImage> box = BuildTextureImage(p, req);
  ASSERT_TRUE(none && box);
  EXPECT_EQ(At(none->levels[1], 1, 1), kRed);  // the top-left 2x2 of level 0
  EXPECT_EQ(At(box->levels[1], 0, 0), kRed);   // the average of the red 2x2
  EXPECT_EQ(At(box->levels[1], 1, 1), kBlue);
}

TEST(TextureImage, FormatRules) {
  TextureRequest req;
  req.mip_levels = 1;
  // Unknown keeps the picture's format, with or without alpha.
  EXPECT_EQ(BuildTextureImage(Halves(8, 8), req)->format, PixelFormat::X8R8G8B8);
  EXPECT_EQ(BuildTextureImage(Halves(8, 8, PixelFormat::A8R8G8B8), req)->format,
            PixelFormat::A8R8G8B8);
  // An explicit format is honoured: DXT1 blocks that decode back to the picture.
  req.format = PixelFormat::DXT1;
  std::optional<TextureImage> dxt = BuildTextureImage(Halves(8, 8), req);
  ASSERT_TRUE(dxt);
  EXPECT_EQ(dxt->format, PixelFormat::DXT1);
  // 8x8 pixels make four 4x4 blocks of 8 bytes each.
  ASSERT_EQ(dxt->levels[0].bytes.size(), 32u);
  const std::vector<uint8_t> back = DecodeDxt(PixelFormat::DXT1, 8, 8, dxt->levels[0].bytes);
  // Exact equality holds despite lossy compression: the colour edge at column 4 falls between
  // blocks, so the first block is one flat colour, and pure red survives the 5:6:5 rounding.
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 4), kRed);
  // A8 keeps only alpha; X8R8G8B8 forces alpha to 255.
  req.format = PixelFormat::A8;
  std::optional<TextureImage> a8 = BuildTextureImage(Halves(8, 8, PixelFormat::A8R8G8B8), req);
  ASSERT_TRUE(a8);
  // One byte per pixel, 8 * 8 = 64, all opaque.
  EXPECT_EQ(a8->levels[0].bytes, std::vector<uint8_t>(64, 255));
  // Colour pictures do not become bump maps.
  req.format = PixelFormat::V8U8;
  std::string error;
  EXPECT_FALSE(BuildTextureImage(Halves(8, 8), req, &error));
  EXPECT_EQ(error, "cannot convert X8R8G8B8 to V8U8");
}

TEST(TextureImage, DdsBlocksAreKeptAsTheyAre) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/images/gradient_mips.dds",
                   std::ios::binary);
  // The extra parentheses round the first iterator keep this a variable; without them it would
  // parse as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  std::optional<Picture> p = DecodePicture(bytes, {});
  ASSERT_TRUE(p);
  TextureRequest req;
  req.mip_levels = kFromFile;
  std::optional<TextureImage> t = BuildTextureImage(*p, req);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format, PixelFormat::DXT1);
  ASSERT_EQ(t->levels.size(), 4u);
  // Byte equality means the blocks were passed through, not decoded and compressed again, which
  // could change them.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(t->levels[i].bytes, p->levels[i].bytes) << i;
  // More levels than the file holds: the rest are made from the smallest one.
  req.mip_levels = kDefault;
  t = BuildTextureImage(*p, req);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->levels.size(), 7u);
  EXPECT_EQ(t->levels[3].bytes, p->levels[3].bytes);
  // The smallest level still takes one whole DXT1 block of 8 bytes, however few pixels it covers.
  EXPECT_EQ(t->levels[6].bytes.size(), 8u);
}

TEST(TextureImage, ColourKeyBecomesTransparentBlack) {
  TextureRequest req;
  req.mip_levels = 1;
  // The key is written as A, R, G, B from the top byte down, so it matches the bytes 0, 0, 255,
  // 255 of kRed. A match clears all four channels, not just alpha.
  req.color_key = 0xFFFF0000;  // opaque red
  std::optional<TextureImage> t = BuildTextureImage(Halves(8, 8, PixelFormat::A8R8G8B8), req);
  ASSERT_TRUE(t);
  EXPECT_EQ(At(t->levels[0], 0, 0), kClear);
  EXPECT_EQ(At(t->levels[0], 7, 0), kBlue);
}

TEST(TextureImage, SizesPastTheLimit) {
  TextureRequest req;
  req.mip_levels = 1;
  // The limit is inclusive: 40 rounds up to 64 and that width is accepted.
  req.limits.max_dimension = 64;
  // A picture within the limit whose rounded size is not is fitted to the limit.
  std::optional<TextureImage> t = BuildTextureImage(Halves(40, 8), req);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(), 64u);
  // Now the picture itself is too wide, 40 against 32, so it is refused instead of shrunk, and the
  // message gives the picture's own size, not the rounded one.
  req.limits.max_dimension = 32;
  std::string error;
  EXPECT_FALSE(BuildTextureImage(Halves(40, 8), req, &error));
  EXPECT_EQ(error, "picture 40x8 is larger than the device limit 32");
}

struct EmptyCase {
  const char* name;
  uint32_t width, height, levels;
  PixelFormat format;
  TextureShape want;
};

class EmptyTexture : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyTexture, Resolves) {
  const EmptyCase& c = GetParam();
  // There is no failure path here: unusable values are adjusted and a complete shape always comes
  // back in these cases.
  const TextureShape s = ResolveEmptyTexture(c.width, c.height, c.levels, c.format);
  EXPECT_EQ(s.width, c.want.width);
  EXPECT_EQ(s.height, c.want.height);
  EXPECT_EQ(s.levels, c.want.levels);
  EXPECT_EQ(s.format, c.want.format);
}

// Side 256 gives 9 levels, and 64x32 with zero levels gives 7. Explicit sizes are not rounded to
// powers of two, but DXT1 needs whole 4x4 blocks, so height 30 becomes 32 while 100 already fits.
// A width of 20000 is cut to 8192.
INSTANTIATE_TEST_SUITE_P(
    Rules, EmptyTexture,
    ::testing::Values(
        EmptyCase{"defaults", kDefault, kDefault, kDefault, PixelFormat::Unknown,
                  {256, 256, 9, PixelFormat::A8R8G8B8}},
        EmptyCase{"managed_copy", 512, 512, 1, PixelFormat::Unknown,
                  {512, 512, 1, PixelFormat::A8R8G8B8}},
        EmptyCase{"explicit_format", 64, 32, 0, PixelFormat::V8U8, {64, 32, 7, PixelFormat::V8U8}},
        EmptyCase{"dxt_blocks", 100, 30, 1, PixelFormat::DXT1, {100, 32, 1, PixelFormat::DXT1}},
        EmptyCase{"clamped", 20000, 1, 1, PixelFormat::A8R8G8B8,
                  {8192, 1, 1, PixelFormat::A8R8G8B8}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfx
