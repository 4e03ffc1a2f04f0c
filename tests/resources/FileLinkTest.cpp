// File links: names and keys, the image link's undo control, and the link records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "base/VQ_Error.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_FileLink3.h"
#include "tests/resources/RecordBytes.h"

namespace {

using namespace rec;

TEST(FileLink, ExtensionAndFileNameRules) {
  const struct {
    const char16_t* path;
    const char16_t* extension;
    const char16_t* fileName;
  } cases[] = {
      {u"C:\\a.b\\file", u".b\\file", u"file"},  // the last dot of the whole path
      {u"Pic.PNG", u".png", u""},                 // no backslash: no file name
      {u"noextension", u"", u""},
      {u"C:\\scenes\\Sea.Gif", u".gif", u"Sea.Gif"},
      {u"/home/x/pic.png", u".png", u""},         // a slash is no separator here
      {u"Ulbrame.DLL", u".dll", u""},
      {u"dir\\", u"", u""},
  };
  for (const auto& c : cases) {
    const VQ_FileLink3 link(1, c.path);
    EXPECT_EQ(link.GetExtension(), c.extension) << base::ToUtf8(c.path);
    EXPECT_EQ(link.GetFileName(), c.fileName) << base::ToUtf8(c.path);
    EXPECT_EQ(link.GetPath(), c.path);
  }
  EXPECT_TRUE(VQ_FileLink3(5, u"Ulbrame.DLL").IsLibraryLink());
  EXPECT_FALSE(VQ_FileLink3(5, u"pic.png").IsLibraryLink());
}

TEST(FileLink, KeysOrderByPathThenKey) {
  std::map<VQ_LinkKey, int> table;
  table[{u"x.png", 5}] = 1;
  table[{u"x.png", 6}] = 2;
  table[{u"a.png", 1}] = 3;
  table[{u"A.png", 9}] = 4;
  ASSERT_EQ(table.size(), 4u);  // same path, other key: another resource
  std::vector<int> order;
  for (const auto& [key, value] : table) order.push_back(value);
  EXPECT_EQ(order, (std::vector<int>{4, 3, 1, 2}));  // (A.png, 9) before (a.png, 1)
  EXPECT_TRUE((VQ_LinkKey{u"x", -1} < VQ_LinkKey{u"x", 0}));  // keys are signed
  EXPECT_TRUE((VQ_LinkKey{u"x", 0} < VQ_LinkKey{u"xa", -5}));  // a prefix first
}

TEST(FileLink, PathConstructorTakesTheFileTime) {
  EXPECT_EQ(VQ_FileLink3(zqk_string(u"/no/such/file.png")).value.key, 0);
  const auto file = std::filesystem::temp_directory_path() / "glimvane-link-time.png";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fclose(f);
  const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(file, when);
  const VQ_FileLink3 link(base::FromUtf8(file.string()));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::file_clock::to_sys(when).time_since_epoch())
                           .count();
  EXPECT_EQ(link.value.key, seconds);
  std::filesystem::remove(file);
}

TEST(FileLink, ItemConstructorNumbersEmbeddedFiles) {
  VQ_ResourceItem library(0x8001, u"Ulbrame.dll");
  const VQ_FileLink3 fromLibrary(library);
  EXPECT_EQ(fromLibrary.value.path, u"Ulbrame.dll");
  EXPECT_EQ(fromLibrary.value.key, 0x8001);
  const VQ_FileLink3 negative(VQ_ResourceItem(-1, u"a.dll"));
  EXPECT_EQ(negative.value.key, 0xFFFFFFFFll);  // unsigned 32-bit, upper half 0

  const VQ_FileLink3 first(VQ_ResourceItem(zqk_string(u"sea.png")));
  const VQ_FileLink3 second(VQ_ResourceItem(zqk_string(u"sea.png")));
  EXPECT_EQ(first.value.path, u"sea.png");
  EXPECT_EQ(second.value.key, first.value.key + 1);  // every embedded file has its own key
  EXPECT_EQ(VQ_FileLink3(-3, u"a.dll").value.key, -3);  // (id, path) sign-extends
}

TEST(FileLink, ImageLinksDifferComparesPathsAndKeys) {
  const std::vector<VQ_ImageFileLink> a{VQ_ImageFileLink(1, u"a.png"), VQ_ImageFileLink(2, u"b")};
  std::vector<VQ_ImageFileLink> b = a;
  EXPECT_FALSE(ImageLinksDiffer(a, b));
  b[1].value.key = 3;
  EXPECT_TRUE(ImageLinksDiffer(a, b));
  b.pop_back();
  EXPECT_TRUE(ImageLinksDiffer(a, b));
  EXPECT_FALSE(ImageLinksDiffer({}, {}));
}

// Counts the changes observed by a plain control.
struct Watcher : MediaControl {
  int changes = 0;
  MediaControl* lastSource = nullptr;
  void OnChange(MediaControl* source) override {
    ++changes;
    lastSource = source;
  }
};

struct RecordingUndoManager : UndoManager {
  std::vector<UndoCtrl*> recorded;
  void RecordChange(UndoCtrl* recorder, MediaControl*) override {
    recorded.push_back(recorder);
    recorder->PushHistory();
  }
};

TEST(ImageLinkUndo, RecordsChangesAndUndoesThem) {
  RecordingUndoManager manager;
  SetUndoManager(&manager);
  Watcher watcher;  // outlives the link it watches
  VQ_ImageFileLink link(5, u"Ulbrame.dll");
  link.AppendControl(&watcher);
  Watcher editor;  // the control an editor changes the link through

  link.value = {u"sea.png", 7};
  link.NotifyAll(&editor);
  ASSERT_EQ(manager.recorded.size(), 1u);
  EXPECT_EQ(link.undo.stored, (VQ_LinkKey{u"sea.png", 7}));
  link.NotifyAll(&editor);  // the same value again: nothing recorded
  EXPECT_EQ(manager.recorded.size(), 1u);

  link.undo.Undo();
  EXPECT_EQ(link.value, (VQ_LinkKey{u"Ulbrame.dll", 5}));
  EXPECT_EQ(watcher.lastSource, &link.undo);  // observers are told, the control as source
  link.undo.Redo();
  EXPECT_EQ(link.value, (VQ_LinkKey{u"sea.png", 7}));
  SetUndoManager(nullptr);
}

TEST(ImageLinkUndo, HistoryKeepsTwentySteps) {
  VQ_ImageFileLink link;
  for (int i = 1; i <= 25; ++i) {
    link.undo.PushHistory();
    link.value.key = i;
    link.undo.OnChange(nullptr);
  }
  EXPECT_EQ(link.undo.history.size(), 20u);
  for (int i = 0; i < 30; ++i) link.undo.Undo();
  EXPECT_EQ(link.value.key, 5);  // the oldest step kept
}

TEST(ImageLinkUndo, CopiesObserveThemselves) {
  std::vector<VQ_ImageFileLink> links;
  for (int i = 0; i < 40; ++i) links.emplace_back(i, u"a.dll");  // reallocations copy them
  for (VQ_ImageFileLink& link : links) {
    EXPECT_EQ(link.undo.link, &link);
    ASSERT_EQ(link.controls.size(), 1u);
    EXPECT_EQ(link.controls[0], &link.undo);
    EXPECT_EQ(link.undo.stored, link.value);
  }
}

TEST(LinkRecords, ReadAssignsWithoutNotifying) {
  Reader in(Link("pic.png", -2));
  Watcher watcher;
  VQ_ImageFileLink link;
  link.AppendControl(&watcher);
  ReadFileLink(in.ar(), link);
  EXPECT_EQ(link.value, (VQ_LinkKey{u"pic.png", -2}));
  EXPECT_EQ(watcher.changes, 0);
  EXPECT_EQ(in.Left(), 0u);
}

TEST(LinkRecords, ImageLinkListRejectsCountsPastTheEnd) {
  Reader in(Cat({I32(2), Link("a.png", 1)}));
  std::vector<VQ_ImageFileLink> links;
  try {
    ReadImageLinks(in.ar(), links);
    FAIL() << "accepted a list longer than its bytes";
  } catch (const VQ_Error& e) {
    EXPECT_THAT(e.Detail(), ::testing::HasSubstr("image link count"));
  }
}

struct NamedCase {
  const char* name;
  Bytes bytes;
  int columns, rows;
  VQ_LinkKey link;
};

class NamedLinkRecord : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedLinkRecord, ReadsEachVersion) {
  const NamedCase& c = GetParam();
  Reader in(c.bytes);
  VQ_NamedFileLinkData data;
  ReadNamedFileLinkData(in.ar(), data);
  EXPECT_EQ(data.name, u"sparks");
  EXPECT_EQ(data.columns, c.columns);
  EXPECT_EQ(data.rows, c.rows);
  EXPECT_EQ(data.link, c.link);
  EXPECT_EQ(in.Left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, NamedLinkRecord,
    ::testing::Values(
        NamedCase{"v0_reads_no_cells",
                  Cat({WS("sparks"), I32(1), Link("s.png", 4), U32(0)}), 1, 1, {u"s.png", 4}},
        NamedCase{"v1_empty_list_keeps_link",
                  Cat({WS("sparks"), I32(0), U32(1), U32(4), U32(2)}), 4, 2, {u"", 0}},
        NamedCase{"v1_link_from_first_image",
                  Cat({WS("sparks"), I32(2), Link("a.png", 1), Link("b.png", 2), U32(1), U32(3),
                       U32(3)}),
                  3, 3, {u"a.png", 1}},
        NamedCase{"v2_own_link",
                  Cat({WS("sparks"), I32(1), Link("a.png", 1), U32(2), U32(8), U32(1),
                       Link("atlas.png", 9)}),
                  8, 1, {u"atlas.png", 9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkRecords, NamedLinkWritesVersionTwo) {
  VQ_NamedFileLinkData data;
  data.name = u"sparks";
  data.links.emplace_back(1, u"a.png");
  data.columns = 8;
  data.link = {u"atlas.png", 9};
  VQ_Archive ar(new VQ_IOF_W());
  WriteNamedFileLinkData(ar, data);
  const Bytes expected = Cat({WS("sparks"), I32(1), Link("a.png", 1), U32(2), U32(8), U32(1),
                              Link("atlas.png", 9)});
  EXPECT_EQ(static_cast<VQ_IOF_W*>(ar.Get())->Bytes(), expected);
}

TEST(LinkRecords, WritingAFileLinkStoresItsItemsWithTheDocument) {
  VQ_DocResManager manager;
  ScopedCurrentDocResManager current(&manager);
  const VQ_FileLink3 link(7, u"fire.fx");
  VQ_ResourceItem item(zqk_string(u"fire.fx"));
  item.SetBytes("effect", 6);
  manager.GetTables().linkItems[link.value].push_back(item);
  VQ_FileLink3 written(link);
  VQ_Archive ar(new VQ_IOF_W());
  WriteFileLink(ar, written);
  ASSERT_EQ(manager.GetTables().fileItems.count(link.value), 1u);
  EXPECT_EQ(manager.GetTables().fileItems[link.value].front().Count(), 6);
  EXPECT_EQ(static_cast<VQ_IOF_W*>(ar.Get())->Bytes(), Link("fire.fx", 7));
}

}  // namespace
