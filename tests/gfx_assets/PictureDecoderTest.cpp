// Decoding of every picture type from small fixtures (an 8x8 picture of four coloured
// quadrants, some with alpha), real photos where the system has them, and broken files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "gfx/image/PictureDecoder.h"

#include <stb_image.h>

namespace gfx {
namespace {

// Hands whole files to the decoder as byte vectors and checks the type, format, size and pixels
// that come back, or the reason given for a refusal. Good files are fixtures and any installed
// photos; bad ones are fixtures cut short or altered, or headers written by hand in the small
// helpers, each aimed at one check. The parameterised suites take their cases from tables, and
// each case's name becomes part of its test name. ReadFixture gives an empty vector when a file
// cannot be opened, so a missing fixture shows up later as a failed check and not as a read error.
std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/images/" + name,
                   std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// The order follows the bytes of a 32-bit pixel in memory, blue first, so {0, 0, 255, 255} is
// opaque red.
struct Bgra {
  int b, g, r, a;
};

// Rows are packed without padding at 4 bytes a pixel: in an 8 pixel wide picture, pixel (6, 1)
// starts at byte (1 * 8 + 6) * 4 = 56. It reads level 0, checks no bounds and is meaningless for
// compressed formats.
Bgra PixelAt(const Picture& p, uint32_t x, uint32_t y) {
  const uint8_t* px = &p.levels[0].bytes[(size_t(y) * p.Width() + x) * 4];
  return {px[0], px[1], px[2], px[3]};
}

// Each channel is checked on its own and without stopping, so one bad pixel reports all its wrong
// channels together with the quadrant.
void ExpectNear(const Bgra& got, const Bgra& want, int tolerance, const char* where) {
  EXPECT_NEAR(got.b, want.b, tolerance) << where << " blue";
  EXPECT_NEAR(got.g, want.g, tolerance) << where << " green";
  EXPECT_NEAR(got.r, want.r, tolerance) << where << " red";
  EXPECT_NEAR(got.a, want.a, tolerance) << where << " alpha";
}

// One row of the tables below. GoogleTest builds the test name from name, so it may hold only
// letters, digits and underscores and must be unique within its suite.
struct FileCase {
  const char* name;
  const char* file;
  PictureFile type;
  PixelFormat format;  // as decoded (DXT stays compressed)
  int tolerance;       // JPEG is lossy
};

class QuadrantPicture : public ::testing::TestWithParam<FileCase> {};

TEST_P(QuadrantPicture, DecodesFourQuadrants) {
  const FileCase& c = GetParam();
  const std::vector<uint8_t> bytes = ReadFixture(c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  // The type is found from the bytes alone; the file's name is not passed in.
  EXPECT_EQ(SniffPictureFile(bytes), c.type);
  std::string error;
  std::optional<Picture> p = DecodePicture(bytes, PictureLimits{}, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->file, c.type);
  EXPECT_EQ(p->format, c.format);
  ASSERT_EQ(p->Width(), 8u);
  ASSERT_EQ(p->Height(), 8u);
  Picture bgra = *p;
  // PixelAt would take block data for pixels: an 8x8 DXT1 level has 32 bytes, while pixel (6, 6)
  // would start at byte 216.
  if (IsCompressed(p->format)) return;  // the blocks are checked in DxtTest
  // Coordinates 1 and 6 stay clear of the quadrant borders between 3 and 4, where a lossy format
  // mixes neighbouring colours. Alpha must be 255 for formats without alpha too.
  ExpectNear(PixelAt(bgra, 1, 1), {0, 0, 255, 255}, c.tolerance, "top left (red)");
  ExpectNear(PixelAt(bgra, 6, 1), {0, 255, 0, 255}, c.tolerance, "top right (green)");
  ExpectNear(PixelAt(bgra, 1, 6), {255, 0, 0, 255}, c.tolerance, "bottom left (blue)");
  ExpectNear(PixelAt(bgra, 6, 6), {255, 255, 255, 255}, c.tolerance, "bottom right (white)");
}

// An opaque GIF still comes out as A8R8G8B8, while opaque PNG and TGA pictures give X8R8G8B8. A
// tolerance of 0 demands exact bytes; JPEG gets 40, and HDR gets 1 for rounding on the way to 8
// bits.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, QuadrantPicture,
    ::testing::Values(
        FileCase{"png_palette", "quad.png", PictureFile::Png, PixelFormat::X8R8G8B8, 0},
        FileCase{"png_rgb", "quad_rgb.png", PictureFile::Png, PixelFormat::X8R8G8B8, 0},
        FileCase{"jpeg", "quad.jpg", PictureFile::Jpg, PixelFormat::X8R8G8B8, 40},
        FileCase{"bmp_4bit", "quad.bmp", PictureFile::Bmp, PixelFormat::X8R8G8B8, 0},
        FileCase{"tga_top_left", "quad.tga", PictureFile::Tga, PixelFormat::X8R8G8B8, 0},
        FileCase{"ppm", "quad.ppm", PictureFile::Ppm, PixelFormat::X8R8G8B8, 0},
        FileCase{"gif", "quad.gif", PictureFile::Gif, PixelFormat::A8R8G8B8, 0},
        FileCase{"hdr", "quad.hdr", PictureFile::Hdr, PixelFormat::X8R8G8B8, 1},
        FileCase{"dds_rgb888", "quad_rgba.dds", PictureFile::Dds, PixelFormat::X8R8G8B8, 0},
        FileCase{"dds_dxt1", "quad_dxt1.dds", PictureFile::Dds, PixelFormat::DXT1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, so that its table can hold files with alpha while sharing FileCase.
class AlphaPicture : public ::testing::TestWithParam<FileCase> {};

// Red opaque, green at half alpha, blue fully transparent, white opaque.
TEST_P(AlphaPicture, KeepsAlpha) {
  const FileCase& c = GetParam();
  std::string error;
  std::optional<Picture> p = DecodePicture(ReadFixture(c.file), PictureLimits{}, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->format, c.format);
  ExpectNear(PixelAt(*p, 1, 1), {0, 0, 255, 255}, c.tolerance, "red");
  // Half of 255 is no whole number, so one step either way is allowed: with tolerance 0, each
  // channel may be off by 1 and alpha may be 127 to 129.
  ExpectNear(PixelAt(*p, 6, 1), {0, 255, 0, 128}, c.tolerance + 1, "green");
  // Just the alpha is checked here, because the colour of a fully transparent pixel does not show.
  EXPECT_EQ(PixelAt(*p, 1, 6).a, 0) << "blue is transparent";
  ExpectNear(PixelAt(*p, 6, 6), {255, 255, 255, 255}, c.tolerance, "white");
}

// Blue lies below red in the picture, so a file stored bottom row first and left unflipped would
// show transparent blue where opaque red is expected.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AlphaPicture,
    ::testing::Values(
        FileCase{"png", "quad_alpha.png", PictureFile::Png, PixelFormat::A8R8G8B8, 0},
        FileCase{"tga_rle_bottom_left", "quad_alpha_rle.tga", PictureFile::Tga,
                 PixelFormat::A8R8G8B8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureDecoder, KeepsDdsMipChain) {
  std::string error;
  std::optional<Picture> p = DecodePicture(ReadFixture("gradient_mips.dds"), {}, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->format, PixelFormat::DXT1);
  // The chain is kept as stored and not extended down to 1x1: level 2 is 16 wide and level 3, the
  // last, is 8 wide.
  ASSERT_EQ(p->levels.size(), 4u);
  EXPECT_EQ(p->levels[2].width, 16u);
  // DXT1 stores each 4x4 pixel block in 8 bytes, so a 16x16 level is 4 by 4 blocks, or 128 bytes.
  EXPECT_EQ(p->levels[2].bytes.size(), 4u * 4u * 8u);
  EXPECT_EQ(p->levels[3].width, 8u);
}

// Real photos, when the system's background collection is installed.
TEST(PictureDecoder, DecodesRealPhotos) {
  const struct {
    const char* path;
    uint32_t width, height;
  } photos[] = {
      {"/usr/share/backgrounds/mate/nature/FreshFlower.jpg", 1600, 1203},
      {"/usr/share/backgrounds/mate/nature/GreenMeadow.jpg", 1280, 1024},
      {"/usr/share/assimp/models/X/test.png", 512, 512},
      {"/usr/share/assimp/models/X/top.tga", 256, 256},
  };
  int found = 0;
  for (const auto& photo : photos) {
    // A photo that is not installed is passed over. Only when none is found does the test report
    // itself as skipped, so that an empty run does not look like a pass.
    if (!std::filesystem::exists(photo.path)) continue;
    ++found;
    std::string error;
    std::optional<Picture> p = DecodePictureFile(photo.path, {}, &error);
    ASSERT_TRUE(p) << photo.path << ": " << error;
    EXPECT_EQ(p->Width(), photo.width) << photo.path;
    EXPECT_EQ(p->Height(), photo.height) << photo.path;
    // A photo is not one flat colour: a broken decode usually is.
    const auto& b = p->levels[0].bytes;
    // Blue, green and red are packed into one number and alpha is left out, so differences in
    // alpha alone cannot raise the count.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < b.size(); i += 4)
      colours.insert(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16);
    EXPECT_GT(colours.size(), 64u) << photo.path;
  }
  if (found == 0) GTEST_SKIP() << "no photos installed (mate-backgrounds, assimp-testmodels)";
}

// Builds the 4-byte magic and 124-byte header of a DDS file, 128 bytes in all, with height stored
// before width. No pixel data follows, so the cases that use it have to be refused for what the
// header says. Values are copied in the machine's own byte order, which must be little-endian to
// match the format.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t fourcc,
                               uint32_t caps2 = 0) {
  std::vector<uint8_t> b(128, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  std::memcpy(b.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x1007);
  put(12, height);
  put(16, width);
  put(76, 32);
  put(80, 0x4);
  put(84, fourcc);
  put(112, caps2);
  return b;
}

// A literal passed here ends at its first zero byte, so zeros in the middle of a file have to be
// inserted separately.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The min keeps resize from padding a shorter file with zeros: the result never grows.
std::vector<uint8_t> Truncated(std::vector<uint8_t> v, size_t n) {
  v.resize(std::min(n, v.size()));
  return v;
}

// XOR with a nonzero value changes the byte whatever it was. A position past the end changes
// nothing, and the file would then decode normally and fail its case.
std::vector<uint8_t> Flipped(std::vector<uint8_t> v, size_t at) {
  if (at < v.size()) v[at] ^= 0x5A;
  return v;
}

// A run-length HDR picture 8 x 1 with the scanline bytes given.
std::vector<uint8_t> Hdr(std::vector<uint8_t> scanline) {
  // A run-length scanline opens with 2, 2 and its width in two bytes, here 0, 8. Next come counts:
  // 0 is a copy of nothing, which makes no progress, and 0x88 is a run of 0x88 - 0x80 = 8 bytes.
  // That run fills the first of the four channels, and the data ends before the other three.
  std::vector<uint8_t> b = Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n");
  b.insert(b.end(), scanline.begin(), scanline.end());
  return b;
}

// The file size and the pixel offset are both 54, the length of the two headers, so no pixels
// follow. At 24 bits, 16x16 would need 768 more bytes, and 100000x100000 about 30 billion, more
// than 32 bits can count.
std::vector<uint8_t> Bmp(int32_t width, int32_t height) {
  std::vector<uint8_t> b(54, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put(2, 54);
  put(10, 54);
  put(14, 40);
  put(18, uint32_t(width));
  put(22, uint32_t(height));
  b[26] = 1, b[28] = 24;
  return b;
}

// The error text is only a part of the expected message. Cases where the wording comes from a
// decoding library can thus ask for just the prefix, such as "PNG: ".
struct BadCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* error;
};

class BrokenPicture : public ::testing::TestWithParam<BadCase> {};

TEST_P(BrokenPicture, IsRefusedWithReason) {
  const BadCase& c = GetParam();
  std::string error;
  EXPECT_FALSE(DecodePicture(c.bytes, PictureLimits{}, &error));
  EXPECT_THAT(error, ::testing::HasSubstr(c.error));
}

const uint32_t kDxt1 = MakeFourCC('D', 'X', 'T', '1');

// Where the numbers come from: an 8x8 DXT1 level is 2 by 2 blocks of 8 bytes, so 32, and a file
// cut to 150 bytes has 150 - 128 = 22 left after the header. The PNM header with its comment line
// is 26 bytes and 4x3 pixels need 36, so 62 are expected, but only 6 pixel bytes follow, giving
// 32. Bytes without a known signature, as in "random", are tried as TGA and carry its prefix.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPicture,
    ::testing::Values(
        BadCase{"empty", {}, "no data"},
        BadCase{"png_truncated", Truncated(ReadFixture("quad_rgb.png"), 60), "PNG: "},
        BadCase{"png_bad_crc", Flipped(ReadFixture("quad_rgb.png"), 40), "PNG: "},
        BadCase{"jpeg_truncated_header", Truncated(ReadFixture("quad.jpg"), 30), "JPEG: "},
        BadCase{"dds_short_header", Truncated(ReadFixture("quad_dxt1.dds"), 100),
                "DDS: file too short for the header, expected 128 bytes but got 100"},
        BadCase{"dds_level_truncated", Truncated(ReadFixture("quad_dxt1.dds"), 150),
                "DDS: level 0 truncated at offset 128: expected 32 bytes but got 22"},
        BadCase{"dds_huge", DdsHeader(1u << 20, 4, kDxt1),
                "DDS: picture 1048576x4 is larger than the device limit 8192"},
        BadCase{"dds_zero_size", DdsHeader(0, 4, kDxt1), "DDS: empty picture (0x4)"},
        BadCase{"dds_cube", DdsHeader(4, 4, kDxt1, 0x200), "cube maps and volumes"},
        BadCase{"dds_unknown_fourcc", DdsHeader(4, 4, MakeFourCC('A', 'T', 'I', '2')),
                "unsupported FourCC 'ATI2'"},
        BadCase{"bmp_huge", Bmp(100000, 100000), "BMP: "},
        BadCase{"bmp_no_pixels", Bmp(16, 16), "BMP: "},
        BadCase{"gif_garbage", {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3}, "GIF: "},
        BadCase{"psd", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0}, "unsupported picture type"},
        BadCase{"random", {0x13, 0x37, 0x00, 0x42}, "TGA: "},
        BadCase{"pnm_no_pixels", Bytes("P6\n# made by hand\n4 3\n255\n012345"),
                "PNM: pixel data truncated: expected 62 bytes but got 32"},
        // The decoder's 16-bit path reads past its own buffer.
        BadCase{"pnm_16_bit", Bytes("P6\n2 2\n65535\n" + std::string(24, '\x7f')),
                "PNM: 16-bit pictures are not supported"},
        // A run-length scanline with a copy of 0 bytes, or cut short, hung the decoder.
        BadCase{"hdr_zero_copy", Hdr({2, 2, 0, 8, 0}), "HDR: bad run-length data"},
        BadCase{"hdr_cut_runs", Hdr({2, 2, 0, 8, 0x88, 0x40}), "HDR: run-length data truncated"},
        // The header may also end at a line that starts with a zero byte (as the decoder reads it).
        BadCase{"hdr_zero_byte_ends_header",
                [] {
                  std::vector<uint8_t> b = Bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n");
                  // Inserted as numbers, since a zero in a literal would end the text there. These
                  // three bytes form the line that closes the header, in place of an empty one.
                  b.insert(b.end(), {0, 0, '\n'});
                  const std::vector<uint8_t> rest = Bytes("-Y 4 +X 8\n");
                  b.insert(b.end(), rest.begin(), rest.end());
                  // The scanline announces width 8, and 0x84 a run of 4, but the byte to repeat is
                  // missing.
                  b.insert(b.end(), {2, 2, 0, 8, 0x84});
                  return b;
                }(),
                "HDR: run-length data truncated"}),
    [](const auto& info) { return std::string(info.param.name); });

// The photos through a second, independent decoder (stb_image reads PNG and JPEG too): PNG must
// agree exactly, JPEG within the small differences of two inverse DCTs and upsamplers.
TEST(PictureDecoder, AgreesWithASecondDecoderOnRealPhotos) {
  const struct {
    const char* path;
    double max_mean_difference;
  } photos[] = {
      {"/usr/share/backgrounds/mate/nature/FreshFlower.jpg", 2.0},
      {"/usr/share/assimp/models/X/test.png", 0.0},
  };
  int found = 0;
  for (const auto& photo : photos) {
    if (!std::filesystem::exists(photo.path)) continue;
    ++found;
    std::ifstream in(photo.path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::optional<Picture> ours = DecodePicture(bytes, {});
    ASSERT_TRUE(ours) << photo.path;
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so both pictures have 4
    // bytes a pixel and the same index works for both.
    uint8_t* other = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    ASSERT_NE(other, nullptr) << photo.path;
    ASSERT_EQ(uint32_t(w), ours->Width());
    ASSERT_EQ(uint32_t(h), ours->Height());
    const std::vector<uint8_t>& b = ours->levels[0].bytes;
    double sum = 0;
    // Our bytes are blue, green, red and the other decoder's are red, green, blue, hence 2 - c:
    // for c = 0 our blue at offset 0 meets its blue at offset 2. Alpha is not compared.
    for (size_t i = 0; i < size_t(w) * h; ++i)
      for (int c = 0; c < 3; ++c) sum += std::abs(int(b[i * 4 + c]) - int(other[i * 4 + 2 - c]));
    stbi_image_free(other);
    // This is the mean difference per colour channel. With a limit of 0.0, a single differing byte
    // fails the PNG.
    EXPECT_LE(sum / (double(w) * h * 3), photo.max_mean_difference) << photo.path;
  }
  if (found == 0) GTEST_SKIP() << "no photos installed";
}

TEST(PictureDecoder, RefusesPicturesOverTheLimit) {
  PictureLimits small;
  small.max_dimension = 4;
  std::string error;
  EXPECT_FALSE(DecodePicture(ReadFixture("quad.png"), small, &error));
  EXPECT_EQ(error, "PNG: picture 8x8 is larger than the device limit 4");
  EXPECT_FALSE(DecodePicture(ReadFixture("quad.jpg"), small, &error));
  EXPECT_EQ(error, "JPEG: picture 8x8 is larger than the device limit 4");
  EXPECT_FALSE(DecodePicture(ReadFixture("quad.gif"), small, &error));
  EXPECT_EQ(error, "GIF: picture 8x8 is larger than the device limit 4");
  PictureLimits few;
  // One less than the 64 pixels of an 8x8 picture. The dimension limit stays at its default, so
  // only the pixel count can refuse this file.
  few.max_pixels = 63;
  EXPECT_FALSE(DecodePicture(ReadFixture("quad_dxt1.dds"), few, &error));
  EXPECT_EQ(error, "DDS: picture 8x8 has more than 63 pixels");
}

TEST(PictureDecoder, MissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(DecodePictureFile("/nonexistent/picture.png", {}, &error));
  // The message has to name the path, so that a caller's log shows which file was missing.
  EXPECT_THAT(error, ::testing::HasSubstr("cannot open /nonexistent/picture.png"));
}

}  // namespace
}  // namespace gfx
