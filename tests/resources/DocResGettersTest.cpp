// The document resource getters on the recording device: textures from libraries and from the
// document, GIF frames, picture packs, meshes, render targets, and the resource cache below.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "platform/resources/ResourceManifest.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/resources/RecordBytes.h"
#include "tests/resources/ResourceFixture.h"

namespace {

using namespace rec;
using resfx::FixtureFile;
using ::testing::HasSubstr;

// Installs manager_ as the current document manager for the length of a test, on top of what
// ResourceTest prepares. googletest builds a new fixture object for each test, so no table entries
// carry over from one test to the next.
class DocResGetters : public resfx::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    current_ = std::make_unique<ScopedCurrentDocResManager>(&manager_);
  }
  void TearDown() override {
    // The scope object goes first, while manager_ and the base fixture still stand. manager_
    // itself lives on until the fixture object is destroyed, after this method.
    current_.reset();
    ResourceTest::TearDown();
  }
  // Declared before current_ and therefore destroyed after it, since current_ was made from a
  // pointer to this object.
  VQ_DocResManager manager_;
  std::unique_ptr<ScopedCurrentDocResManager> current_;
};

TEST_F(DocResGetters, LibraryLinkGivesOneFrameFromTheLibrary) {
  platform::PeResourceWriter library;
  // A PNG under the DDS resource type: the type says where the getter looks, and the bytes may be
  // in another picture format.
  library.Add(platform::kTypeDDS, 5, FixtureFile("pic100x50.png"));
  WriteLibrary("Pictures.dll", library);
  // The folder in this path is not the one the library was written to. The lookup has to succeed
  // by the file name, as it does for the bare name further down.
  const VQ_FileLink3 link(5, u"C:\\Program Files\\Maker\\Pictures.dll");

  // The getter returns a reference to a stored set, not a copy. The address comparison below
  // relies on this.
  VQ_TextureSet& set = manager_.GetTextures(link);
  ASSERT_EQ(set.frames.size(), 1u);
  ASSERT_TRUE(set.frames[0]);
  EXPECT_EQ(set.width, 100u);  // the picture's size, not the texture's
  EXPECT_EQ(set.height, 50u);
  // The aspect is height divided by width: 50 / 100 = 0.5.
  EXPECT_FLOAT_EQ(set.aspect, 0.5f);
  // The texture side is the picture's 100 rounded up to the next power of two, 128.
  EXPECT_EQ(set.frames[0]->Width(), 128u);
  EXPECT_EQ(manager_.GetTables().linkItems[link.value].size(), 1u);
  // Asked again, by another link to the same resource: the same texture.
  const VQ_ImageFileLink again(5, u"Pictures.dll");
  EXPECT_EQ(&manager_.GetTextures(link), &set);
  // This compares the texture and not the set, because the two links spell the library path
  // differently. What they have to share is the loaded texture.
  EXPECT_EQ(manager_.GetTextures(again).frames[0], set.frames[0]);
}

TEST_F(DocResGetters, MissingLibraryGivesAnEmpty800By600FrameAndIsTriedAgain) {
  const VQ_FileLink3 link(5, u"Later.dll");
  // The reference is taken while the library does not exist yet and is read again at the end of
  // the test, so the later load must refill this same set in place.
  VQ_TextureSet& set = manager_.GetTextures(link);
  ASSERT_EQ(set.frames.size(), 1u);
  EXPECT_FALSE(set.frames[0]);
  EXPECT_EQ(set.width, 800u);
  EXPECT_EQ(set.height, 600u);
  EXPECT_FLOAT_EQ(set.aspect, 0.75f);

  platform::PeResourceWriter library;
  library.Add(platform::kTypeDDS, 5, FixtureFile("pic4x4.png"));
  // The library appears only after the first request has failed. A failure that was remembered
  // would leave the frame null here.
  WriteLibrary("Later.dll", library);
  EXPECT_TRUE(manager_.GetTextures(link).frames[0]);
  EXPECT_EQ(set.width, 4u);
}

TEST_F(DocResGetters, PlainFileNotEmbeddedGivesNoFrames) {
  resfx::WriteFile(folder_ / "loose.png", FixtureFile("pic4x4.png"));
  // A link made from a path alone, without a resource id. The file exists on disk, yet GetTextures
  // does not read it; GetImageTextures does, as the test of linked files shows.
  const VQ_FileLink3 link(base::FromUtf8((folder_ / "loose.png").string()));
  EXPECT_TRUE(manager_.GetTextures(link).frames.empty());
}

TEST_F(DocResGetters, EmbeddedPicturesComeFromTheRecord) {
  const auto png = FixtureFile("pic100x50.png");
  const std::string bytes(reinterpret_cast<const char*>(png.data()), png.size());
  // One image link with one item, then four zero counts for the remaining parts: delays, file
  // items, saved targets and frame records. Version 4 reads five parts, so the zeros have to be
  // there.
  Reader in(Cat({I32(1), Link("sea.png", 12), I32(1), Item(0, "", bytes, "sea.png"), I32(0),
                 I32(0), I32(0), I32(0)}));
  ASSERT_TRUE(manager_.Load(in.ar(), 4));
  // The key repeats the path and the number 12 from the record, and the pair finds the items that
  // Load stored.
  VQ_TextureSet& set = manager_.GetTextures(VQ_FileLink3(VQ_LinkKey{u"sea.png", 12}));
  ASSERT_EQ(set.frames.size(), 1u);
  EXPECT_TRUE(set.frames[0]);
  EXPECT_EQ(set.width, 100u);
}

TEST_F(DocResGetters, GifFramesComeOnlyFromTheDocument) {
  const VQ_FileLink3 link(3, u"sea.gif");
  EXPECT_TRUE(manager_.GetImageTextures(link, kFilterNone).frames.empty());
  EXPECT_TRUE(manager_.GetImageTextures(link, kFilterNone).frames.empty());  // every request

  const auto png = FixtureFile("pic100x50.png");
  // The records are added after two empty answers for the same link. The next request must notice
  // them, so an empty result may not be kept as final.
  for (float delay : {0.1f, 0.2f}) {
    VQ_FrameRecord record;
    // Allocate sets the size of the buffer, so it has to come before the copy into Data().
    record.bytes.Allocate(png.size());
    std::memcpy(record.bytes.Data(), png.data(), png.size());
    record.delay = delay;
    manager_.frameRecords[link.value].push_back(record);
  }
  const VQ_TextureFrames& frames = manager_.GetImageTextures(link, kFilterNone);
  ASSERT_EQ(frames.frames.size(), 2u);
  EXPECT_TRUE(frames.frames[1]);
  EXPECT_EQ(frames.frames[0]->GetFormat(), gfx::Format::Dxt1);  // GIF frames are DXT1
  EXPECT_EQ(frames.delays, (std::vector<float>{0.1f, 0.2f}));
  // The shown size is that of the texture: 100x50 rounds up to 128x64.
  EXPECT_EQ(frames.shownWidth, 128u);
  EXPECT_EQ(frames.shownHeight, 64u);
  // The factors give the part of the texture that the picture covers: 100 / 128 = 0.78125 across
  // and 50 / 64 = 0.78125 down.
  EXPECT_FLOAT_EQ(frames.factorX, 0.78125f);
  EXPECT_FLOAT_EQ(frames.factorY, 0.78125f);
  EXPECT_FLOAT_EQ(frames.aspect, 0.5f);

  // The same path with another key is another entry, so this request builds its own frames instead
  // of returning those made with kFilterNone.
  const VQ_FileLink3 scaled(4, u"sea.gif");
  manager_.frameRecords[scaled.value] = manager_.frameRecords[link.value];
  const VQ_TextureFrames& filled = manager_.GetImageTextures(scaled, kTexDefault);
  // With kTexDefault the picture fills the whole texture, so no part has to be cut off and both
  // factors are 1.
  EXPECT_EQ(filled.factorX, 1.0f);
  EXPECT_EQ(filled.factorY, 1.0f);
}

TEST_F(DocResGetters, FramesThatAreNoPicturesReportNoSize) {
  const VQ_FileLink3 link(6, u"broken.gif");
  VQ_FrameRecord record;
  // Three bytes are too few even for the signature of a PNG, so their content does not matter.
  record.bytes.Allocate(3);
  manager_.frameRecords[link.value] = {record, record};
  const VQ_TextureFrames& frames = manager_.GetImageTextures(link, kFilterNone);
  // Records that fail to decode keep their places as null frames. The frame count still matches
  // the record count, and callers have to test a frame before using it.
  ASSERT_EQ(frames.frames.size(), 2u);
  EXPECT_FALSE(frames.frames[0]);
  EXPECT_EQ(frames.shownWidth, 0u);
  // Without a picture there is no size to divide by, and the factor stays at the neutral 1 while
  // the shown width is 0.
  EXPECT_EQ(frames.factorX, 1.0f);
  EXPECT_EQ(frames.CurrentFrame(), nullptr);
}

TEST_F(DocResGetters, LinkedFilesAreReadOnlyWhenRegular) {
  // Opening a FIFO for reading normally blocks until a writer opens it, and there is no writer
  // here. A getter that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((folder_ / "pipe.png").c_str(), 0600), 0);
  const VQ_FileLink3 fifo(base::FromUtf8((folder_ / "pipe.png").string()));
  std::vector<VQ_FrameRecord> records;
  manager_.GetLinkBytes(fifo, records);  // returns at once: a FIFO is not waited on
  // The refused file still yields one record, with no bytes in it, so a caller must look at the
  // byte count and not at the number of records.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bytes.Count(), 0);

  resfx::WriteFile(folder_ / "real.png", FixtureFile("pic4x4.png"));
  const VQ_FileLink3 file(base::FromUtf8((folder_ / "real.png").string()));
  // The vector still holds the record from the FIFO. The size of 1 checked next shows that the
  // call replaces the content and does not append to it.
  manager_.GetLinkBytes(file, records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].bytes.Count(), static_cast<int>(FixtureFile("pic4x4.png").size()));
  // Unlike GetTextures, this getter gives a frame for a plain file that is linked and not
  // embedded.
  EXPECT_TRUE(manager_.GetImageTextures(file, kFilterNone).frames[0]);
}

TEST_F(DocResGetters, PicturePackGivesEveryFrameWithItsDelays) {
  const auto png = FixtureFile("pic4x4.png");
  const std::string bytes(reinterpret_cast<const char*>(png.data()), png.size());
  // A pack holds a delay count and the delays, then an item count and the items. Here that is two
  // delays, 0.1 and 0.3, and two pictures.
  const Bytes pack = Cat({I32(2), F32(0.1f), F32(0.3f), I32(2), Item(0, "", bytes, "a.png"),
                          Item(0, "", bytes, "b.png")});
  // The same start, but the item count claims 1000 items while the bytes of one follow.
  const Bytes bad = Cat({I32(2), F32(0.1f), F32(0.3f), I32(1000), Item(0, "", bytes, "a.png")});
  platform::PeResourceWriter library;
  library.Add(platform::kTypeDDS, 30, resfx::ToBytes(pack));
  library.Add(platform::kTypeDDS, 31, resfx::ToBytes(bad));
  WriteLibrary("Packs.dll", library);

  VQ_TextureSet& set = manager_.GetResourceTextures(VQ_FileLink3(30, u"Packs.dll"));
  ASSERT_EQ(set.frames.size(), 2u);
  EXPECT_TRUE(set.frames[0] && set.frames[1]);
  EXPECT_EQ(set.delays, (std::vector<float>{0.1f, 0.3f}));
  EXPECT_EQ(set.width, 4u);
  const VQ_LinkKey packKey{u"Packs.dll", 30};
  // Both pictures of the pack end up as items under the one link, in place of the single item that
  // a plain picture gives.
  EXPECT_EQ(manager_.GetTables().linkItems[packKey].size(), 2u);

  // respack's form of a pack is the same record.
  const auto* p = reinterpret_cast<const std::byte*>(png.data());
  const std::vector<std::byte> frame(p, p + png.size());
  // The builder takes a single delay and repeats it for each frame, so two frames with 0.1 give
  // the list 0.1, 0.1 in the record compared below.
  const std::vector<std::byte> packed =
      platform::BuildPicturePack(0.1f, {{"a.png", frame}, {"b.png", frame}});
  EXPECT_EQ(packed, resfx::ToBytes(Cat({I32(2), F32(0.1f), F32(0.1f), I32(2),
                                        Item(0, "", bytes, "a.png"), Item(0, "", bytes, "b.png")})));

  // A pack whose count runs past its bytes is logged and yields the empty set; no throw.
  VQ_TextureSet& none = manager_.GetResourceTextures(VQ_FileLink3(31, u"Packs.dll"));
  EXPECT_TRUE(none.frames.empty());
  EXPECT_TRUE(none.delays.empty());
  // The log is counted for the whole test, so one line also means that the good pack was loaded
  // without a message.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_THAT(Log()[0], HasSubstr("picture pack 'Packs.dll' (31) rejected"));
  EXPECT_THAT(Log()[0], HasSubstr("resource item count"));
}

TEST_F(DocResGetters, MissingEffectStaysNullAndLeavesOneEmptyItem) {
  // The library exists but has no entry 202, so the lookup fails at the id and not at the file.
  platform::PeResourceWriter library;
  library.Add(platform::kTypeDDS, 1, FixtureFile("pic4x4.png"));
  WriteLibrary("Effects.dll", library);
  const VQ_HLSLEffectFile link(202, u"Effects.dll");
  EXPECT_FALSE(manager_.GetEffect(link));
  EXPECT_FALSE(manager_.GetEffect(link, 202));  // nothing to fall back from
  const auto& items = manager_.GetTables().linkItems[link.value];
  // Two failed requests leave one item between them: the second finds the empty item of the first
  // and does not append another.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0].HasBytes());
}

TEST_F(DocResGetters, MeshesFromLibrariesAndTheirFailures) {
  platform::PeResourceWriter library;
  library.Add(platform::kTypeDDS, 40, FixtureFile("tetra.x"));
  // Four bytes that are not a mesh. The entry is found, so the failure comes from reading it and
  // is logged.
  library.Add(platform::kTypeDDS, 41, resfx::ToBytes({'n', 'o', 'p', 'e'}));
  WriteLibrary("Meshes.dll", library);

  // The second argument is the size of one vertex in bytes. The vertex buffer must then hold
  // vertexCount * 32 bytes, as checked below.
  VQ_MeshData& mesh = manager_.GetMesh(VQ_MeshFile(40, u"Meshes.dll"), 32);
  EXPECT_EQ(mesh.faceCount, 4);
  EXPECT_GT(mesh.vertexCount, 0);
  EXPECT_TRUE(mesh.vertices && mesh.indices);
  EXPECT_EQ(mesh.vertices->Size(), static_cast<uint32_t>(mesh.vertexCount) * 32);
  // A second link object with the same library and id leads to the same stored mesh, not to an
  // equal copy.
  EXPECT_EQ(&manager_.GetMesh(VQ_MeshFile(40, u"Meshes.dll"), 32), &mesh);

  EXPECT_TRUE(manager_.GetMesh(VQ_MeshFile(41, u"Meshes.dll"), 32).IsEmpty());
  EXPECT_TRUE(manager_.GetMesh(VQ_MeshFile(41, u"Meshes.dll"), 32).IsEmpty());
  EXPECT_EQ(Log().size(), 1u);  // once: broken bytes stay broken
  EXPECT_TRUE(manager_.GetMesh(VQ_MeshFile(40, u"NoSuch.dll"), 32).IsEmpty());
  // A scene's item table names a library mesh without its bytes: they come from the library.
  const VQ_MeshFile stored(40, u"MeshesToo.dll");
  WriteLibrary("MeshesToo.dll", library);
  // The item is put into the table without bytes, as loading a scene would leave it. The getter
  // must fill such an item from its library and not take it for a mesh that failed.
  manager_.GetTables().linkItems[stored.value] = {VQ_ResourceItem(40, u"MeshesToo.dll")};
  EXPECT_EQ(manager_.GetMesh(stored, 32).faceCount, 4);
}

// A scene whose embedded mesh the X-file guard refuses plays without that object: the getters
// give an empty mesh (no buffers) and log the reason once; nothing throws. The bytes are one of
// the mesh fuzzer's finds (a material list without materials crashed the importer).
TEST_F(DocResGetters, RefusedEmbeddedMeshIsEmptyAndLoggedOnce) {
  // The material list declares 0 materials and then one face index, 0, which points to a material
  // that does not exist. The mesh before it is a valid single triangle.
  const std::string x =
      "xof 0303txt 0032\nMesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
      " MeshMaterialList { 0; 1; 0;; } }\n";
  VQ_ResourceItem item(zqk_string(u"hostile.x"));
  item.SetBytes(x.data(), x.size());
  const VQ_FileLink3 link(item);
  // The item has to be stored under the link's own key, because the manager looks up embedded
  // bytes there.
  manager_.GetTables().linkItems[link.value].push_back(item);

  // A pointer, because the reference returned inside the macro's statement could not be bound to a
  // name that outlives it.
  VQ_MeshData* mesh = nullptr;
  ASSERT_NO_THROW(mesh = &manager_.GetMesh(link, VQ_MeshData::kStride));
  EXPECT_TRUE(mesh->IsEmpty());
  EXPECT_FALSE(mesh->vertices || mesh->indices);
  // The log is read before the second request, so that the count after it shows whether the
  // refusal was repeated.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_THAT(Log()[0], HasSubstr("a material list without materials"));
  EXPECT_TRUE(manager_.GetMesh(link, VQ_MeshData::kStride).IsEmpty());
  EXPECT_EQ(Log().size(), 1u);  // refused once, not again each frame

  VQ_ResourceCache cache;  // the path falling leaves take
  VQ_MeshData cached;
  // The cache takes the item itself and needs no table entry. It reads the same refused bytes and
  // must also answer with an empty mesh and no exception.
  ASSERT_NO_THROW(cached = cache.GetMesh(item, VQ_MeshData::kStride));
  EXPECT_TRUE(cached.IsEmpty());
  EXPECT_FALSE(cached.vertices || cached.indices);
}

TEST_F(DocResGetters, RenderTargetsFollowLossAndReset) {
  const ZQK_GuidKey key{base::NewGuid(), u"mask", 1};
  ZQK_RenderTarget* target = manager_.GetRenderTarget(key);
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(target->current);
  EXPECT_EQ(target->width, 512);
  EXPECT_TRUE(target->targets[1] && target->spare);
  // In Direct3D terms, textures in the default pool do not survive a device reset. They have to be
  // released on loss and made again afterwards, which the next steps follow.
  EXPECT_EQ(target->current->GetPool(), gfx::Pool::Default);
  manager_.OnLostDevice();
  // The condition is false only when the four textures are all gone; one left over would fail the
  // check.
  EXPECT_FALSE(target->current || target->targets[0] || target->targets[1] || target->spare);
  EXPECT_EQ(target->width, 512);  // the size stays for the reset
  manager_.OnResetDevice();
  EXPECT_TRUE(target->current);
  // The target object stays in place through loss and reset while its textures change. Callers may
  // keep the pointer, but must fetch the textures from it again.
  EXPECT_EQ(manager_.GetRenderTarget(key), target);
}

TEST_F(DocResGetters, MultiFrameLinkTakesEveryItem) {
  const auto png = FixtureFile("pic4x4.png");
  // Both items carry the same name, so frames that were told apart by name would collapse into
  // one.
  std::vector<VQ_ResourceItem> items(2, VQ_ResourceItem(zqk_string(u"frame.png")));
  for (auto& item : items) item.SetBytes(png.data(), png.size());
  // One delay for each item, in the same order. The link takes its path from the items' name.
  const VQ_ImageFileLink link = manager_.MakeMultiFrameImageLink(items, {0.5f, 0.5f});
  EXPECT_EQ(link.value.path, u"frame.png");
  const VQ_TextureSet& set = manager_.GetTextures(link);
  ASSERT_EQ(set.frames.size(), 2u);
  EXPECT_TRUE(set.frames[1]);
  EXPECT_EQ(set.delays.size(), 2u);
  const VQ_ImageFileLink single = manager_.MakeImageLink(items[0]);
  EXPECT_NE(single.value.key, link.value.key);  // its own embedded-file key
  EXPECT_TRUE(manager_.GetTextures(single).frames[0]);
}

TEST_F(DocResGetters, ItemBytesComeFromPicturesFirstThenRawData) {
  platform::PeResourceWriter library;
  library.Add(platform::kTypeDDS, 3, resfx::ToBytes({'d', 'd', 's'}));
  library.Add(platform::kTypeRcData, 3, resfx::ToBytes({'r', 'a', 'w'}));
  // Id 4 exists as raw data and not under the picture type, so finding its four bytes shows that
  // the raw data type is searched too.
  library.Add(platform::kTypeRcData, 4, resfx::ToBytes({'o', 'n', 'l', 'y'}));
  WriteLibrary("Items.dll", library);
  const struct {
    int id;
    int count;  // -1: no bytes
  } cases[] = {{3, 3}, {4, 4}, {5, -1}};
  for (const auto& c : cases) {
    // The folder is again not where the library lies; the file name decides.
    VQ_ResourceItem item(c.id, u"D:\\elsewhere\\Items.dll");
    EXPECT_EQ(LoadBytes(item), c.count >= 0) << c.id;
    // Count() is asked only when there are bytes. An item without bytes is shown as -1, which
    // keeps it apart from one with zero bytes.
    EXPECT_EQ(item.HasBytes() ? item.Count() : -1, c.count) << c.id;
  }
  VQ_ResourceItem missing(3, u"Absent.dll");
  EXPECT_FALSE(LoadBytes(missing));

  // The first item of a library link, made and filled on first request; plain files have none.
  VQ_ResourceItem* item = manager_.GetResourceItems(VQ_FileLink3(4, u"Items.dll"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Count(), 4);
  // The same pointer as before: the item is made once and stays in the table, so a caller gets the
  // table's own item and not a copy.
  EXPECT_EQ(manager_.GetResourceItems(VQ_FileLink3(4, u"Items.dll")), item);
  EXPECT_EQ(manager_.GetResourceItems(VQ_FileLink3(4, u"pic.png")), nullptr);
}

// These tests install no document manager: the cache is used on its own, and each test that needs
// one makes it locally.
class ResourceCacheTest : public resfx::ResourceTest {};

TEST_F(ResourceCacheTest, MeshesAreKeyedByLibraryAndId) {
  platform::PeResourceWriter one, two;
  one.Add(platform::kTypeDDS, 7, FixtureFile("tetra.x"));
  WriteLibrary("MeshOne.dll", one);
  WriteLibrary("MeshTwo.dll", two);  // no mesh 7 here
  VQ_ResourceCache cache;
  // MeshOne is asked first on purpose of order: with a key made of the id alone, the next request
  // would find this tetrahedron under 7 and not come back empty.
  EXPECT_FALSE(cache.GetMesh(VQ_ResourceItem(7, u"MeshOne.dll"), 32).IsEmpty());
  EXPECT_TRUE(cache.GetMesh(VQ_ResourceItem(7, u"MeshTwo.dll"), 32).IsEmpty());
  // Embedded items (id 0) share no entry: each is made from its own bytes.
  const auto x = FixtureFile("tetra.x");
  VQ_ResourceItem withMesh(zqk_string(u"tetra.x"));
  withMesh.SetBytes(x.data(), x.size());
  VQ_ResourceItem broken(zqk_string(u"broken.x"));
  broken.SetBytes("xof", 3);
  // Good, broken, good again. If items with id 0 shared an entry, the broken one would be given
  // the tetrahedron, or the last request would be given the empty mesh.
  EXPECT_FALSE(cache.GetMesh(withMesh, 32).IsEmpty());
  EXPECT_TRUE(cache.GetMesh(broken, 32).IsEmpty());
  EXPECT_FALSE(cache.GetMesh(withMesh, 32).IsEmpty());
}

TEST_F(ResourceCacheTest, OwnTexturesComeFromTheProgramsResources) {
  // Static, so the image is built once and its bytes stay valid after the test, in case the
  // registration refers to them.
  static const std::vector<std::byte> image = [] {
    platform::PeResourceWriter own;
    own.Add(platform::kTypeDDS, 9, FixtureFile("pic4x4.png"));
    return own.Build();
  }();
  ASSERT_TRUE(platform::RegisterProgramResources(image));
  VQ_ResourceCache cache;
  const VQ_Texture texture = cache.GetOwnTexture(9);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->GetLevelCount(), 3u);  // 4x4 with its full mip chain
  // The second request returns the same texture object, so the cache keeps what it made.
  EXPECT_EQ(cache.GetOwnTexture(9), texture);
  // An id that the registered resources lack gives a null texture and no exception.
  EXPECT_FALSE(cache.GetOwnTexture(10));
  VQ_ResourceItem fromProgram(9, u"");  // an empty library path means the program
  EXPECT_TRUE(cache.GetTexture(fromProgram).texture);
}

TEST_F(ResourceCacheTest, TextureUtilities) {
  EXPECT_EQ(GetBackBufferDesc().width, 800u);
  // Powers of two stay as they are and other values go up, so 800 becomes 1024. For 0x80000001 the
  // next power would be 2^32, which does not fit into 32 bits, and the result is 0.
  const struct {
    uint32_t in, out;
  } powers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {800, 1024}, {1024, 1024}, {0x80000001u, 0}};
  for (const auto& p : powers) EXPECT_EQ(NextPowerOfTwo(p.in), p.out) << p.in;
  VQ_Texture target;
  CreateRenderTexture(target, 64, 32, gfx::kUsageRenderTarget);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->GetPool(), gfx::Pool::Default);
  // The copy may differ in size from its source: 64x32 goes into 16x16. Its full mip chain is 16,
  // 8, 4, 2, 1, which makes five levels.
  const VQ_Texture copy = CopyTextureToManaged(target, 16, 16, gfx::Format::A8R8G8B8);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPool(), gfx::Pool::Managed);
  EXPECT_EQ(copy->GetLevelCount(), 5u);
  EXPECT_FALSE(CopyTextureToManaged({}, 16, 16, gfx::Format::A8R8G8B8));
}

}  // namespace

namespace {

// Shader sources as foreign libraries and scenes carry them, and one of our effect files.
const char kHlsl[] =
    "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }\n"
    "technique T { pass P { PixelShader = compile ps_2_0 main(); } }\n";
// The opening "effect glsl 1;" marks the effect format that can run here. kHlsl has no such header
// and is treated as foreign shader source.
const char kOurs[] =
    "effect glsl 1;\n"
    "technique T { pass P { ZEnable = False; } }\n";

// Copies the characters without the closing zero, so the resource holds just the text.
std::vector<std::byte> Text(const char* text) {
  const auto* p = reinterpret_cast<const std::byte*>(text);
  return std::vector<std::byte>(p, p + std::strlen(text));
}

// Adds two libraries to the manager fixture: Ulbrame.dll as our own, with effects 178 and 179, and
// Foreign.dll with shader source under 78 and an effect in our format under 79.
class EffectFallback : public DocResGetters {
 protected:
  void SetUp() override {
    DocResGetters::SetUp();
    platform::PeResourceWriter ours;
    ours.Add(platform::kTypeRcData, 178, Text(kOurs));
    // The same text as 178. Effects that differ between the two ids are therefore told apart by id
    // and not by content.
    ours.Add(platform::kTypeRcData, 179, Text(kOurs));
    WriteLibrary("Ulbrame.dll", ours);
    platform::PeResourceWriter foreign;
    foreign.Add(platform::kTypeRcData, 78, Text(kHlsl));
    foreign.Add(platform::kTypeRcData, 79, Text(kOurs));
    WriteLibrary("Foreign.dll", foreign);
  }
};

TEST_F(EffectFallback, ShaderSourceFromAForeignLibraryGetsOurEffect) {
  const VQ_HLSLEffectFile link(78, u"Foreign.dll");
  // The second argument is the id in our own library to use when the linked effect cannot run.
  const VQ_Effect effect = manager_.GetEffect(link, 178);
  ASSERT_TRUE(effect);
  auto& effects = manager_.GetTables().effects;
  const VQ_LinkKey ours{u"Ulbrame.dll", 178};
  EXPECT_EQ(effects[ours], effect);  // under our library's link
  // Indexing the map adds a null entry under the scene's link. The request that follows must still
  // return the fallback, so a null entry may not count as an answer.
  EXPECT_FALSE(effects[link.value]);                              // never under the scene's
  EXPECT_EQ(manager_.GetEffect(link, 178), effect);
  ASSERT_EQ(Log().size(), 1u);  // one line, however often it is asked for
  EXPECT_THAT(Log()[0], HasSubstr("'Foreign.dll' (78) cannot run here; using library effect 178"));

  // Another class sharing the scene's link gets the effect of its own id.
  const VQ_Effect other = manager_.GetEffect(link, 179);
  ASSERT_TRUE(other);
  // The fallback is chosen by the id passed in each call. If it had been stored under the scene's
  // link, this request would have returned effect 178 again.
  EXPECT_NE(other, effect);
}

TEST_F(EffectFallback, EmbeddedShaderSourceFallsBackToo) {
  VQ_ResourceItem file(zqk_string(u"fire.fx"));
  file.SetBytes(kHlsl, std::strlen(kHlsl));
  const VQ_HLSLEffectFile link(VQ_LinkKey{u"fire.fx", 8});
  manager_.GetTables().linkItems[link.value] = {file};
  EXPECT_TRUE(manager_.GetEffect(link, 178));
  // The same link that has just fallen back to 178 gives null when the fallback id is 0, so the
  // earlier choice is not tied to the link.
  EXPECT_FALSE(manager_.GetEffect(VQ_HLSLEffectFile(VQ_LinkKey{u"fire.fx", 8}), 0));
}

TEST_F(EffectFallback, OurOwnEffectsLoadUnderTheirLink) {
  const VQ_HLSLEffectFile link(79, u"Foreign.dll");
  const VQ_Effect effect = manager_.GetEffect(link, 178);
  ASSERT_TRUE(effect);
  EXPECT_EQ(manager_.GetTables().effects[link.value], effect);
  const VQ_LinkKey ours{u"Ulbrame.dll", 178};
  // count() and not indexing, which would create the entry whose absence is being checked. The
  // fallback id was passed but not needed, so nothing was loaded for it.
  EXPECT_EQ(manager_.GetTables().effects.count(ours), 0u);
  EXPECT_TRUE(Log().empty());
}

// An id of our library that it does not ship, and an effect file of ours that does not parse,
// fall back like shader source, each logged once per link; a missing file or library, or an
// empty link, stays null and unlogged.
TEST_F(EffectFallback, UnshippedIdsAndBrokenEffectsFallBackMissingOnesStayNull) {
  // The library name is written in another case and still has to be recognised as ours.
  const VQ_HLSLEffectFile unshipped(4000, u"ulbrame.DLL");
  const VQ_Effect ours = manager_.GetEffect(unshipped, 178);
  ASSERT_TRUE(ours);
  EXPECT_EQ(manager_.GetEffect(unshipped, 178), ours);
  // Asked for directly, effect 178 is the object the fallback made, because a fallback is stored
  // under our library's own link.
  EXPECT_EQ(manager_.GetEffect(VQ_HLSLEffectFile(178, u"Ulbrame.dll")), ours);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_THAT(Log()[0],
              HasSubstr("'ulbrame.DLL' (4000) is not in our library; using library effect 178"));

  VQ_ResourceItem file(zqk_string(u"broken.fx"));
  // The header is right, so the text is taken for our format, and the unknown state name then
  // makes parsing fail.
  const std::string broken = "effect glsl 1;\ntechnique T { pass P { NoSuchState = 1; } }\n";
  file.SetBytes(broken.data(), broken.size());
  const VQ_HLSLEffectFile embedded(VQ_LinkKey{u"broken.fx", 9});
  manager_.GetTables().linkItems[embedded.value] = {file};
  EXPECT_EQ(manager_.GetEffect(embedded, 179), manager_.GetEffect(embedded, 179));
  // Needed beside the comparison above, which two null results would also pass.
  EXPECT_TRUE(manager_.GetEffect(embedded, 179));
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_THAT(Log()[1], HasSubstr("'broken.fx' (9) cannot run here; using library effect 179"));

  EXPECT_FALSE(manager_.GetEffect(VQ_HLSLEffectFile(78, u"Missing.dll"), 178));
  EXPECT_FALSE(manager_.GetEffect(VQ_HLSLEffectFile(VQ_LinkKey{u"gone.fx", 3}), 178));
  EXPECT_FALSE(manager_.GetEffect(VQ_HLSLEffectFile(), 178));
  EXPECT_EQ(Log().size(), 2u);
  // A missing id of our own library is logged even when no fallback id is given; only the end of
  // the message changes.
  EXPECT_FALSE(manager_.GetEffect(VQ_HLSLEffectFile(4001, u"Ulbrame.dll")));  // nothing to fall to
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_THAT(Log()[2], HasSubstr("(4001) is not in our library; drawing without it"));
}

TEST_F(EffectFallback, ShaderSourceWithoutLibraryEffectStaysNull) {
  // Without a second argument there is no effect to fall back to. The result is null, but the
  // reason is still logged.
  EXPECT_FALSE(manager_.GetEffect(VQ_HLSLEffectFile(78, u"Foreign.dll")));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_THAT(Log()[0], HasSubstr("cannot run here; drawing without it"));
}

}  // namespace
