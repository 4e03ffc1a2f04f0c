// Test pictures (see Image.h).
#include "tests/support/Image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace test {

Rgba Image::At(uint32_t x, uint32_t y) const {
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(uint32_t x, uint32_t y, Rgba c) {
  uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

std::string ToString(const Rgba& c) {
  char b[48];
  std::snprintf(b, sizeof b, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
  return b;
}

bool Near(const Rgba& a, const Rgba& b, int t) {
  auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
  return d(a.r, b.r) <= t && d(a.g, b.g) <= t && d(a.b, b.b) <= t && d(a.a, b.a) <= t;
}

Image Checker(uint32_t width, uint32_t height, uint32_t cell, Rgba odd, Rgba even) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      image.Set(x, y, ((x / cell + y / cell) % 2) != 0 ? odd : even);
  return image;
}

bool WritePng(const std::string& path, const Image& image) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

std::optional<Image> ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  Image img;
  img.width = png.width;
  img.height = png.height;
  img.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return img;
}

Comparison Compare(const Image& a, const Image& e) {
  Comparison c;
  c.sameSize = a.width == e.width && a.height == e.height && a.rgba.size() == e.rgba.size();
  if (!c.sameSize) return c;
  c.diff.width = a.width;
  c.diff.height = a.height;
  c.diff.rgba.resize(a.rgba.size());
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const int d = std::abs(int(a.rgba[i]) - int(e.rgba[i]));
    c.maxDiff = std::max(c.maxDiff, d);
    sum += d;
    c.diff.rgba[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(d);
  }
  c.meanDiff = a.rgba.empty() ? 0 : sum / static_cast<double>(a.rgba.size());
  return c;
}

std::string CheckGolden(const Image& actual, const std::string& name, int maxTol,
                        double meanTol) {
  const std::string golden = std::string(GLIMVANE_GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("GLIMVANE_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    return WritePng(golden, actual) ? "" : "cannot write " + golden;
  }
  const std::optional<Image> expected = ReadPng(golden);
  const std::string out = std::string(GLIMVANE_TEST_OUTPUT_DIR) + "/" + name;
  if (!expected) {
    WritePng(out + ".actual.png", actual);
    return "no golden " + golden + " (actual written to " + out + ".actual.png)";
  }
  const Comparison c = Compare(actual, *expected);
  if (!c.sameSize) {
    WritePng(out + ".actual.png", actual);
    return "size differs from " + golden;
  }
  if (c.maxDiff <= maxTol && c.meanDiff <= meanTol) return "";
  WritePng(out + ".actual.png", actual);
  WritePng(out + ".diff.png", c.diff);
  return "differs from " + golden + ": max " + std::to_string(c.maxDiff) + " (allowed " +
         std::to_string(maxTol) + "), mean " + std::to_string(c.meanDiff) + " (allowed " +
         std::to_string(meanTol) + "); wrote " + out + ".actual.png and .diff.png";
}

}  // namespace test
