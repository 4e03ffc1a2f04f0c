// The document resource manager's record, every version, from hand-written bytes; what loading
// and the store operations do with the tables; writing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/VQ_Error.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/VQ_DocResManager.h"
#include "tests/resources/RecordBytes.h"

namespace {

using namespace rec;
using ::testing::HasSubstr;

// The tables are looked up by path and number together, so both have to repeat what Link() put
// into the record.
VQ_LinkKey K(const char16_t* path, int64_t key) { return VQ_LinkKey{path, key}; }

const char kGuidText[] = "{01234567-89AB-CDEF-0123-456789ABCDEF}";

// The five parts, each with one entry. Item bytes are no picture: textures stay null here.
Bytes ImageItems() {
  // A link count, then for each link its key, an item count and the items. sea.gif has two items
  // and one.png has one, which decides below whether delays are kept.
  return Cat({I32(2), Link("sea.gif", 3), I32(2), Item(0, "", "f0", "sea0.png"),
              Item(0, "", "f1", "sea1.png"), Link("one.png", 4), I32(1),
              Item(0, "", "x", "one.png")});
}
Bytes FrameDelays() {
  // Delays are joined to the image items by link key. The 9.0 for one.png must be dropped on
  // loading, because that link has a single item.
  return Cat({I32(2), Link("sea.gif", 3), I32(2), F32(0.25f), F32(0.5f), Link("one.png", 4),
              I32(1), F32(9.0f)});
}
Bytes FileItems() {
  // one.png appears here a second time with a different item, other.png, to clash with the image
  // items.
  return Cat({I32(2), Link("fire.fx", 8), I32(1), Item(0, "", "technique", "fire.fx"),
              Link("one.png", 4), I32(1), Item(0, "", "other", "other.png")});
}
Bytes SavedTargets() {
  // One saved target: id, name, a flag byte, then the byte count 3 with "abc", and a file name.
  // The bytes are no picture, so the entry exists after loading but its texture is null.
  return Cat({I32(1), WS(kGuidText), WS("mask"), U8(1), I32(3), Raw("abc"), WS("mask.png")});
}
Bytes FrameRecords() {
  // One link with two records. After a leading 1, each has its byte count, the bytes and its
  // delay: two bytes "g0" with 0.1, then one byte "g" with 0.2.
  return Cat({I32(1), Link("anim.gif", 5), I32(2), I32(1), I32(2), Raw("g0"), F32(0.1f), I32(1),
              I32(1), Raw("g"), F32(0.2f)});
}

struct VersionCase {
  const char* name;
  int32_t version;
  Bytes bytes;
  // Whether the parts that came with versions 2, 3 and 4 must be found after loading.
  bool fileItems, savedTargets, frameRecords;
};

// googletest finds this by name and prints the case's name in messages, where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class ManagerRecord : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ManagerRecord, ReadsThePartsOfItsVersion) {
  const VersionCase& c = GetParam();
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  Reader in(c.bytes);
  ASSERT_TRUE(manager.Load(in.ar(), c.version));
  // The bytes hold exactly the parts of the case's version. Reading a part too few leaves bytes
  // over, and reading one too many runs past the end.
  EXPECT_EQ(in.Left(), 0u);  // consumed exactly its own parts
  auto& t = manager.GetTables();

  // Image items become the links' working items and texture sets; the record table is emptied.
  EXPECT_TRUE(t.imageItems.empty());
  // The count is checked before the map is indexed, since indexing would add the missing entry.
  ASSERT_EQ(t.linkItems.count(K(u"sea.gif", 3)), 1u);
  EXPECT_EQ(t.linkItems[K(u"sea.gif", 3)].size(), 2u);
  // Two frames although neither item decodes: the places are kept and hold null textures.
  EXPECT_EQ(t.textures[K(u"sea.gif", 3)].frames.size(), 2u);
  EXPECT_EQ(t.textures[K(u"sea.gif", 3)].delays, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_TRUE(t.textures[K(u"one.png", 4)].delays.empty());  // one item: no delays
  // The image items' list wins over file items naming the same link.
  ASSERT_EQ(t.linkItems[K(u"one.png", 4)].size(), 1u);
  EXPECT_EQ(t.linkItems[K(u"one.png", 4)].front().name, u"one.png");

  EXPECT_EQ(t.linkItems.count(K(u"fire.fx", 8)), c.fileItems ? 1u : 0u);
  // Both links are still here, including one.png, whose file item lost to the image item in
  // linkItems.
  EXPECT_EQ(t.fileItems.size(), c.fileItems ? 2u : 0u);  // table 0 keeps what was read
  base::Guid id;
  ASSERT_TRUE(base::ParseGuid(base::FromUtf8(kGuidText), id));
  // The name is left empty although the record says "mask". Object keys are compared by their id,
  // so the entry is found all the same.
  EXPECT_EQ(t.targetTextures.count(ZQK_GuidKey{id, u"", 1}), c.savedTargets ? 1u : 0u);
  EXPECT_TRUE(t.savedTargetTextures.empty());
  EXPECT_EQ(manager.frameRecords.count(K(u"anim.gif", 5)), c.frameRecords ? 1u : 0u);
  if (c.frameRecords) {
    const auto& records = manager.frameRecords[K(u"anim.gif", 5)];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes.Count(), 2);
    EXPECT_EQ(records[1].delay, 0.2f);
  }
  EXPECT_TRUE(manager.frameRecordsToSave.empty());
}

// Versions 1 to 4 each add one part to the one before. 0 and 7 lie outside that range and are
// given the full set of parts.
INSTANTIATE_TEST_SUITE_P(
    Versions, ManagerRecord,
    ::testing::Values(
        VersionCase{"v1", 1, Cat({ImageItems(), FrameDelays()}), false, false, false},
        VersionCase{"v2", 2, Cat({ImageItems(), FrameDelays(), FileItems()}), true, false, false},
        VersionCase{"v3", 3, Cat({ImageItems(), FrameDelays(), FileItems(), SavedTargets()}),
                    true, true, false},
        VersionCase{"v4", 4,
                    Cat({ImageItems(), FrameDelays(), FileItems(), SavedTargets(), FrameRecords()}),
                    true, true, true},
        // Other versions read everything.
        VersionCase{"v0", 0,
                    Cat({ImageItems(), FrameDelays(), FileItems(), SavedTargets(), FrameRecords()}),
                    true, true, true},
        VersionCase{"v7", 7,
                    Cat({ImageItems(), FrameDelays(), FileItems(), SavedTargets(), FrameRecords()}),
                    true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManagerRecord, EmptyRecordLoadsIntoEmptyTables) {
  VQ_DocResManager manager;
  // Five zero counts, one for each part of version 4.
  Reader in(Cat({I32(0), I32(0), I32(0), I32(0), I32(0)}));
  ASSERT_TRUE(manager.Load(in.ar(), 4));
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_TRUE(manager.GetTables().linkItems.empty());
  EXPECT_TRUE(manager.GetTables().textures.empty());
}

TEST(ManagerRecord, BadCountsEndInAnError) {
  // An empty error text matches any message. Those cases check that loading ends in a VQ_Error,
  // without fixing its wording.
  const struct {
    const char* name;
    Bytes bytes;
    const char* error;
  } cases[] = {
      {"image_items_past_end", Cat({I32(1000)}), "image item link count"},
      {"negative_delays", Cat({I32(0), I32(1), Link("a", 1), I32(-1)}), "negative count -1"},
      {"delays_past_end", Cat({I32(0), I32(1), Link("a", 1), I32(3), F32(1)}), "frame delay count"},
      {"items_past_end", Cat({I32(1), Link("a", 1), I32(50), Item(0, "", "", "a")}),
       "resource item count"},
      {"item_bytes_past_end", Cat({I32(1), Link("a", 1), I32(1), I32(0), WS(""), I32(999999)}),
       ""},
      {"frame_bytes_past_end",
       Cat({I32(0), I32(0), I32(0), I32(0), I32(1), Link("a.gif", 1), I32(1), I32(1),
            I32(0x7FFFFFFF), F32(0)}),
       "frame byte count"},
      {"truncated_frame_delay",
       Cat({I32(0), I32(0), I32(0), I32(0), I32(1), Link("a.gif", 1), I32(1), I32(1), I32(1),
            Raw("x")}),
       ""},
  };
  for (const auto& c : cases) {
    VQ_DocResManager manager;
    Reader in(c.bytes);
    // Caught by hand because the detail text has to be examined. An exception of another type is
    // not caught here and fails the test.
    try {
      manager.Load(in.ar(), 4);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const VQ_Error& e) {
      EXPECT_THAT(e.Detail(), HasSubstr(c.error)) << c.name;
    }
  }
}

TEST(ManagerRecord, StoreOperationsAndWriteGiveTheVersionFourRecord) {
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  auto& t = manager.GetTables();
  VQ_ResourceItem effect(zqk_string(u"fire.fx"));
  effect.SetBytes("technique", 9);
  // The items are placed in the working tables by hand. The store calls below choose what goes
  // into the record and into which part.
  t.linkItems[K(u"fire.fx", 8)] = {effect};
  VQ_ResourceItem picture(zqk_string(u"one.png"));
  picture.SetBytes("x", 1);
  t.linkItems[K(u"one.png", 4)] = {picture};
  t.textures[K(u"one.png", 4)].delays = {};  // no delays: no delay entry
  VQ_FrameRecord frame;
  frame.bytes.Allocate(2);
  frame.bytes.Data()[0] = 'g';
  frame.bytes.Data()[1] = '0';
  frame.delay = 0.1f;
  manager.frameRecords[K(u"anim.gif", 5)] = {frame};
  // anim.gif has frame records and a delay list but no items, so it is written to the delays and
  // the frame records and not to the image items.
  manager.frameTextures[K(u"anim.gif", 5)].delays = {0.1f};

  // The call decides the part: fire.fx is stored as a file item, while one.png and anim.gif go
  // through the image variant.
  EXPECT_TRUE(manager.StoreFileLinkData(VQ_FileLink3(8, u"fire.fx")));
  EXPECT_TRUE(manager.StoreImageLinkData(VQ_FileLink3(4, u"one.png")));
  EXPECT_TRUE(manager.StoreImageLinkData(VQ_FileLink3(5, u"anim.gif")));
  EXPECT_TRUE(manager.StoreFileLinkData(VQ_FileLink3()));  // an empty path stores nothing

  VQ_Archive ar(new VQ_IOF_W());
  ASSERT_TRUE(manager.Write(ar));
  // The class name and version 4 come first, then the five parts in the order in which Load reads
  // them. A part without entries is still written as a zero count.
  const Bytes expected = Cat({
      WS("VQ_DocResManager"), I32(4),
      I32(1), Link("one.png", 4), I32(1), Item(0, "", "x", "one.png"),   // image items
      I32(1), Link("anim.gif", 5), I32(1), F32(0.1f),                      // delays
      I32(1), Link("fire.fx", 8), I32(1), Item(0, "", "technique", "fire.fx"),  // file items
      I32(0),                                                              // saved targets
      I32(1), Link("anim.gif", 5), I32(1), I32(1), I32(2), Raw("g0"), F32(0.1f),
  });
  EXPECT_EQ(static_cast<VQ_IOF_W*>(ar.Get())->Bytes(), expected);
  EXPECT_TRUE(manager.frameRecordsToSave.empty());  // emptied by the write

  // What was written reads back into a new manager.
  VQ_DocResManager reread;
  // Load receives the version as an argument and starts at the first part, so the class name and
  // the four bytes of the version are skipped.
  Reader in(Bytes(expected.begin() + static_cast<long>(WS("VQ_DocResManager").size() + 4),
                  expected.end()));
  ASSERT_TRUE(reread.Load(in.ar(), 4));
  // The two links are one.png and fire.fx, brought back from different parts. anim.gif returns as
  // a frame record and is counted separately.
  EXPECT_EQ(reread.GetTables().linkItems.size(), 2u);
  EXPECT_EQ(reread.frameRecords.size(), 1u);
}

TEST(ManagerRecord, ObjectKeysWithOneIdAreOneKey) {
  VQ_DocResManager manager;
  const base::Guid id = base::NewGuid();
  std::map<ZQK_GuidKey, int> table;
  table[ZQK_GuidKey{id, u"first", 1}] = 1;
  // Same id, but another name and flag. The assignment overwrites the first value, because neither
  // of the two takes part in the comparison.
  table[ZQK_GuidKey{id, u"second", 0}] = 2;
  EXPECT_EQ(table.size(), 1u);
  // The manager follows the same rule: whichever name or flag is asked first, one id has one
  // render target.
  EXPECT_EQ(manager.GetRenderTarget({id, u"a", 1}), manager.GetRenderTarget({id, u"b", 0}));
}

TEST(SceneFrame, ThreadWithoutManagerGetsZerosAndNoContext) {
  // Sets the current manager to null, the state of a thread on which no manager was installed.
  ScopedCurrentDocResManager none(nullptr);
  EXPECT_EQ(VQ_DocumentContext::Current(), nullptr);
  GetCurrentSceneFrame().width = 99;  // writes into the stand-in are not kept
  EXPECT_EQ(GetCurrentSceneFrame().width, 0);
  EXPECT_EQ(GetCurrentSceneFrame().quad.corners[0].v, 1.0f);
  VQ_DocResManager manager;
  // Installed inside the scope of the null manager. From here the same calls reach this manager's
  // own frame and context, and what is written to the frame stays.
  ScopedCurrentDocResManager current(&manager);
  GetCurrentSceneFrame().width = 640;
  EXPECT_EQ(manager.SceneFrame().width, 640);
  EXPECT_EQ(VQ_DocumentContext::Current(), &manager.Context());
}

}  // namespace
