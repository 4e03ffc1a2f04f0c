// Pictures and meshes are decoded on loader threads, several at once: every thread must get
// exactly what a single thread gets (the decoders share no state).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "gfx/effect/EffectFile.h"
#include "gfx/image/PictureDecoder.h"
#include "gfx/image/TextureImage.h"
#include "gfx/mesh/XMesh.h"

namespace gfx {
namespace {

std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/" + path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Everything one loader job does with a scene's pictures and meshes, as one fingerprint.
std::vector<uint8_t> LoadAll(const std::vector<std::vector<uint8_t>>& pictures,
                             const std::vector<uint8_t>& mesh) {
  std::vector<uint8_t> out;
  for (const auto& bytes : pictures) {
    std::optional<Picture> p = DecodePicture(bytes, {});
    if (!p) continue;
    std::optional<TextureImage> t = BuildTextureImage(*p, {});
    if (t)
      for (const PictureLevel& l : t->levels) out.insert(out.end(), l.bytes.begin(), l.bytes.end());
  }
  std::vector<uint8_t> broken(pictures[0].begin(), pictures[0].begin() + 40);
  DecodePicture(broken, {});  // failures run concurrently too
  const MeshData m = LoadXMesh(mesh);
  const auto* v = reinterpret_cast<const uint8_t*>(m.vertices.data());
  out.insert(out.end(), v, v + m.vertices.size() * sizeof(MeshVertex));
  return out;
}

TEST(LoaderThreads, DecodeConcurrentlyWithTheSameResults) {
  std::vector<std::vector<uint8_t>> pictures;
  for (const char* f : {"quad_rgb.png", "quad.jpg", "quad.bmp", "quad.tga", "quad.gif",
                        "quad.hdr", "quad_dxt1.dds", "gradient_mips.dds"})
    pictures.push_back(Read(std::string("images/") + f));
  const std::vector<uint8_t> mesh = Read("meshes/two_frames.x");
  const std::vector<uint8_t> expected = LoadAll(pictures, mesh);
  ASSERT_FALSE(expected.empty());
  std::vector<std::vector<uint8_t>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&r, &pictures, &mesh] {
      for (int i = 0; i < 3; ++i) r = LoadAll(pictures, mesh);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
}  // namespace gfx
