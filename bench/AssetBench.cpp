// Cost of the asset loaders a scene load pays on its loader thread: decoding a photo, building
// its power-of-two texture with a full mip chain, encoding DXT1, and loading an X-file mesh.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/image/Dxt.h"
#include "gfx/image/PictureDecoder.h"
#include "gfx/image/TextureImage.h"
#include "gfx/mesh/XMesh.h"

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr const char* kPhoto = "/usr/share/backgrounds/mate/nature/FreshFlower.jpg";  // 1600x1203
constexpr const char* kPng = "/usr/share/assimp/models/X/test.png";                     // 512x512
constexpr const char* kMesh = "/usr/share/assimp/models/X/fromtruespace_bin32.x";       // 6656 faces

void DecodeFile(benchmark::State& state, const char* path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  if (bytes.empty()) return state.SkipWithError("file not installed");
  for (auto _ : state) benchmark::DoNotOptimize(gfx::DecodePicture(bytes, {}));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK_CAPTURE(DecodeFile, jpeg_1600x1203, kPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeFile, png_512x512, kPng)->Unit(benchmark::kMillisecond);

// The engine's default: rounded up to 2048x2048, triangle filter, full chain.
void BuildDefaultTexture(benchmark::State& state) {
  std::optional<gfx::Picture> p = gfx::DecodePicture(ReadFile(kPhoto), {});
  if (!p) return state.SkipWithError("file not installed");
  gfx::TextureRequest req;
  req.mip_levels = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(gfx::BuildTextureImage(*p, req));
}
BENCHMARK(BuildDefaultTexture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Filter NONE: the copy into the top-left, one level (the path of picture frames).
void BuildUnscaledTexture(benchmark::State& state) {
  std::optional<gfx::Picture> p = gfx::DecodePicture(ReadFile(kPhoto), {});
  if (!p) return state.SkipWithError("file not installed");
  gfx::TextureRequest req;
  req.mip_levels = 1;
  req.filter = uint32_t(gfx::PictureFilter::None);
  for (auto _ : state) benchmark::DoNotOptimize(gfx::BuildTextureImage(*p, req));
}
BENCHMARK(BuildUnscaledTexture)->Unit(benchmark::kMillisecond);

void EncodeDxt1(benchmark::State& state) {
  std::optional<gfx::Picture> p = gfx::DecodePicture(ReadFile(kPng), {});
  if (!p) return state.SkipWithError("file not installed");
  for (auto _ : state)
    benchmark::DoNotOptimize(gfx::EncodeDxt(gfx::PixelFormat::DXT1, p->Width(), p->Height(),
                                            p->levels[0].bytes));
  state.SetItemsProcessed(int64_t(state.iterations()) * p->Width() * p->Height());
}
BENCHMARK(EncodeDxt1)->Unit(benchmark::kMillisecond);

void LoadMesh(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ReadFile(kMesh);
  if (bytes.empty()) return state.SkipWithError("file not installed");
  for (auto _ : state) benchmark::DoNotOptimize(gfx::LoadXMesh(bytes));
}
BENCHMARK(LoadMesh)->Unit(benchmark::kMillisecond);

}  // namespace
