// Pictures and meshes into device resources on the recording backend: the texture a picture
// becomes (size, levels, format, the picture's information, the device's size limit), empty
// textures, refused pictures, and mesh buffers with their contents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "gfx/Device.h"
#include "gfx/Log.h"
#include "gfx/image/TextureLoader.h"
#include "gfx/mesh/MeshBuffers.h"

namespace gfx {
namespace {

// Returns a fixture's raw bytes. A file that cannot be opened gives an empty vector, so a missing
// fixture shows up as a failed load in the test that uses it.
std::vector<uint8_t> Read(const std::string& path) {
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/fixtures/" + path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a null device and gathers log lines in log_, so a test can check both the result
// and how many lines it caused. A test that needs other device options calls Make again, which
// replaces the device but leaves the lines already gathered.
class Upload : public ::testing::Test {
 protected:
  void SetUp() override { Make({}); }
  void TearDown() override { SetLogSink(previous_); }
  void Make(NullOptions o) {
    PresentParams p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    device_ = Device::CreateNull(p, o);
    previous_ = SetLogSink([this](const std::string& line) { log_.push_back(line); });
  }
  std::unique_ptr<Device> device_;
  LogSink previous_;
  std::vector<std::string> log_;
};

TEST_F(Upload, PictureBecomesTextureWithItsLevels) {
  TextureRequest req;  // default size, full chain, the file's format, triangle filter
  PictureInfo info;
  Ptr<Texture> t = CreateTextureFromMemory(*device_, Read("images/quad_rgb.png"), req, 0,
                                           Pool::Managed, &info, "quad_rgb.png");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFormat(), Format::X8R8G8B8);
  EXPECT_EQ(t->Width(), 8u);
  // 8x8 gives the levels 8, 4, 2 and 1.
  EXPECT_EQ(t->GetLevelCount(), 4u);
  EXPECT_EQ(info.width, 8u);
  EXPECT_EQ(info.file, PictureFile::Png);
  LockedRect r;
  // A null rectangle locks the whole level; the pointer in r is good only until UnlockRect.
  ASSERT_EQ(t->LockRect(0, &r, nullptr, kLockReadOnly), Result::Ok);
  const uint8_t* px = static_cast<const uint8_t*>(r.bits);
  EXPECT_EQ(px[2], 255);  // red at the top left (B, G, R, A)
  EXPECT_EQ(px[0], 0);
  t->UnlockRect(0);

  // DXT blocks stay compressed; an explicit DXT1 is honoured for any picture.
  t = CreateTextureFromMemory(*device_, Read("images/quad_dxt1.dds"), req, 0, Pool::Managed,
                              nullptr, "quad_dxt1.dds");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFormat(), Format::Dxt1);
  req.format = PixelFormat::DXT1;
  req.mip_levels = 1;
  t = CreateTextureFromMemory(*device_, Read("images/quad.gif"), req, 0, Pool::Managed, &info,
                              "frame.gif");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFormat(), Format::Dxt1);
  // The information describes the decoded picture, so it keeps the GIF's format although the
  // texture itself is DXT1.
  EXPECT_EQ(info.format, PixelFormat::A8R8G8B8);
  // Checked last so that it covers all three creations: success logs nothing.
  EXPECT_TRUE(log_.empty());
}

TEST_F(Upload, BrokenOrOversizedPicturesGiveNullAndOneLogLine) {
  std::vector<uint8_t> broken = Read("images/quad_rgb.png");
  // Fifty bytes keep the 8-byte signature and the 25-byte IHDR chunk but cut off the data behind
  // them, so the file is recognised as a PNG and fails later.
  broken.resize(50);
  EXPECT_FALSE(CreateTextureFromMemory(*device_, broken, {}, 0, Pool::Managed, nullptr, "cut.png"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], ::testing::StartsWith("picture cut.png: PNG: "));

  NullOptions small;
  small.maxTextureSize = 4;
  Make(small);
  // The line from the cut picture is still there and would spoil the exact comparison below.
  log_.clear();
  std::string error;
  EXPECT_FALSE(CreateTextureFromMemory(*device_, Read("images/quad.png"), {}, 0, Pool::Managed,
                                       nullptr, "quad.png", &error));
  EXPECT_EQ(error, "PNG: picture 8x8 is larger than the device limit 4");
  // The caller's error text and the log carry the same reason; the log adds only the picture's
  // name in front. Comparing whole vectors also proves that there is exactly one line.
  EXPECT_EQ(log_, std::vector<std::string>{"picture quad.png: " + error});
}

TEST_F(Upload, EmptyTextureOfUnknownFormatIsA8R8G8B8) {
  Ptr<Texture> t = CreateEmptyTexture(*device_, 128, 128, 1, 0, PixelFormat::Unknown, Pool::Managed);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFormat(), Format::A8R8G8B8);
  EXPECT_EQ(t->GetLevelCount(), 1u);
  // Defaults resolve to 256x256, whose full chain has 9 levels.
  t = CreateEmptyTexture(*device_, kDefault, kDefault, kDefault, 0, PixelFormat::Unknown,
                         Pool::Managed);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Width(), 256u);
  EXPECT_EQ(t->GetLevelCount(), 9u);
}

TEST_F(Upload, MeshGoesIntoWriteOnlyManagedBuffers) {
  MeshBuffers m = LoadMeshBuffers(*device_, Read("meshes/cube.x"), "cube.x");
  ASSERT_FALSE(m.Empty());
  EXPECT_EQ(m.vertex_count, 8u);
  EXPECT_EQ(m.face_count, 12u);
  // The square root of 3: the distance from the centre of a cube with corners at plus and minus 1
  // to any of them.
  EXPECT_NEAR(m.radius, 1.7320508f, 1e-5f);
  const BufferDesc vb = m.vertices->Desc(), ib = m.indices->Desc();
  // Each of the 8 corners takes 32 bytes, eight floats for position, normal and texture
  // coordinates.
  EXPECT_EQ(vb.size, 8u * 32u);
  EXPECT_EQ(vb.fvf, 0u);
  EXPECT_EQ(vb.usage, kUsageWriteOnly);
  EXPECT_EQ(vb.pool, Pool::Managed);
  // Three 16-bit indices make 6 bytes per triangle.
  EXPECT_EQ(ib.size, 12u * 6u);
  EXPECT_EQ(ib.format, Format::Index16);
  // The buffers hold the mesh (locks hand back what was written).
  const MeshData data = LoadXMesh(Read("meshes/cube.x"));
  void* p = nullptr;
  // Offset 0 with size 0 asks for the whole buffer, and the comparison then reads all ib.size
  // bytes. The lock must be released before the test moves on.
  ASSERT_EQ(m.indices->Lock(0, 0, &p, kLockReadOnly), Result::Ok);
  EXPECT_EQ(std::memcmp(p, data.indices.data(), ib.size), 0);
  m.indices->Unlock();
  ASSERT_EQ(m.vertices->Lock(0, 0, &p, kLockReadOnly), Result::Ok);
  EXPECT_EQ(std::memcmp(p, data.vertices.data(), vb.size), 0);
  m.vertices->Unlock();
  EXPECT_TRUE(log_.empty());
}

TEST_F(Upload, BrokenMeshGivesAnEmptyRecordAndOneLogLine) {
  // The header is valid and the frame is well formed but holds no mesh, so the load fails for want
  // of triangles, not for bad syntax.
  const std::string text = "xof 0303txt 0032\nFrame F { }\n";
  const MeshBuffers m = LoadMeshBuffers(*device_, std::vector<uint8_t>(text.begin(), text.end()), "bad.x");
  // Failure comes back as a record with both buffers null, so callers test Empty() before touching
  // either one.
  EXPECT_TRUE(m.Empty());
  EXPECT_FALSE(m.vertices);
  EXPECT_FALSE(m.indices);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_THAT(log_[0], ::testing::StartsWith("mesh bad.x: X file: "));
}

}  // namespace
}  // namespace gfx
