// The icon view's arithmetic: label bounds, the icon-size match, free cells, and the files the
// positions live in (ours and the other program's).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestFiles.h"
#include "host/desktop/DesktopLaunch.h"
#include "host/desktop/IconGeometry.h"
#include "host/desktop/IconPositionStore.h"
#include "host/desktop/OtherDesktopItems.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using icon_view_test::ReadAll;
using icon_view_test::WriteAll;



class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "iconview-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(ComputeLabelBounds, SpansTheLabelsInsideDownToTwiceTheirHeight) {
  const platform::Rect client{0, 0, 1920, 1080};
  EXPECT_EQ(ComputeLabelBounds({{10, 50, 60, 64}, {100, 150, 140, 164}}, client),
            (platform::Rect{10, 50, 140, 178}));
  // A label starting right or below the client area is left out.
  EXPECT_EQ(ComputeLabelBounds({{10, 50, 60, 64}, {1921, 10, 1990, 24}, {5, 1081, 40, 1100}},
                               client),
            (platform::Rect{10, 50, 60, 78}));
  // None inside: the inverted client rectangle.
  EXPECT_EQ(ComputeLabelBounds({}, client), (platform::Rect{1920, 1080, 0, 0}));
}

TEST(StepIconSize, WalksTheZoomSteps) {
  EXPECT_EQ(StepIconSize(48, 1), 64);
  EXPECT_EQ(StepIconSize(48, -1), 32);
  EXPECT_EQ(StepIconSize(40, -1), 32);
  EXPECT_EQ(StepIconSize(40, 1), 48);
  EXPECT_EQ(StepIconSize(256, 1), 256);
  EXPECT_EQ(StepIconSize(16, -1), 16);
}

TEST(MatchIconSize, MeetsJumpsOverOrStopsAtTheEnd) {
  struct Case {
    int start, target, expected, maxSteps;
  };
  for (const Case& c : {Case{32, 48, 48, 1},     // one step
                        Case{48, 40, 32, 1},     // jumps over 40: 32 stays
                        Case{32, 1000, 256, 7},  // 48 ... 256, then one step that changes nothing
                        Case{48, 0, 48, 0},      // nothing to match
                        Case{256, 16, 16, 9}}) {
    int size = c.start;
    int steps = 0;
    const int result = MatchIconSize(c.start, c.target, [&](int direction) {
      ++steps;
      size = StepIconSize(size, direction);
      return size;
    });
    EXPECT_EQ(result, c.expected) << c.start << " -> " << c.target;
    EXPECT_LE(steps, c.maxSteps) << c.start << " -> " << c.target;
  }
}

TEST(MatchIconSize, EndsWhenTheZoomAlternatesAroundTheTarget) {
  // A zoom whose steps swing past the target both ways never meets "no change".
  int calls = 0;
  const int result = MatchIconSize(30, 40, [&](int direction) {
    ++calls;
    return direction > 0 ? 50 : 30;
  });
  EXPECT_EQ(result, 50);
  EXPECT_LE(calls, 10);
}

TEST(FirstFreeCell, CountsColumnByColumnPastTheTakenCells) {
  const platform::Rect area{8, 8, 400, 300};
  EXPECT_EQ(FirstFreeCell({}, area, 100, 90), (platform::Rect{8, 8, 108, 98}));
  // The first column's top two cells taken: the third one below them.
  EXPECT_EQ(FirstFreeCell({{20, 30, 120, 120}, {8, 100, 108, 180}}, area, 100, 90),
            (platform::Rect{8, 188, 108, 278}));
  // A full first column moves on to the second.
  EXPECT_EQ(FirstFreeCell({{8, 8, 108, 300}}, area, 100, 90), (platform::Rect{108, 8, 208, 98}));
}

TEST(IconPositionStore, KeepsWhatAnotherInstanceWroteMeanwhile) {
  TempFolder dir;
  IconPositionStore ours(dir / "state/desktop-icons.json");
  IconPositionStore theirs(dir / "state/desktop-icons.json");
  ASSERT_TRUE(ours.Update({{"a", {20, 30}}}));
  ASSERT_TRUE(theirs.Update({{"b", {1940, 30}}}));  // never read a
  ASSERT_TRUE(ours.Update({{"c", {8, 290}}}));
  IconPositionStore fresh(dir / "state/desktop-icons.json");
  ASSERT_TRUE(fresh.Reload());
  EXPECT_EQ(fresh.Positions(),
            (PositionMap{{"a", {20, 30}}, {"b", {1940, 30}}, {"c", {8, 290}}}));
}

TEST(IconPositionStore, RenameNeverLandsOnAnotherEntry) {
  TempFolder dir;
  IconPositionStore store(dir / "icons.json");
  ASSERT_TRUE(store.Update({{"a", {20, 30}}, {"b", {20, 120}}}));
  EXPECT_FALSE(store.Rename("a", "b"));
  EXPECT_FALSE(store.Rename("x", "y"));
  EXPECT_EQ(store.Positions(), (PositionMap{{"a", {20, 30}}, {"b", {20, 120}}}));
  EXPECT_TRUE(store.Rename("a", "d"));
  EXPECT_EQ(store.Positions(), (PositionMap{{"d", {20, 30}}, {"b", {20, 120}}}));
}

TEST(IconPositionStore, UnreadableFileIsNotOverwritten) {
  TempFolder dir;
  WriteAll(dir / "icons.json", "{ broken");
  IconPositionStore store(dir / "icons.json");
  EXPECT_FALSE(store.Reload());
  EXPECT_FALSE(store.Update({{"a", {1, 2}}}));
  EXPECT_EQ(ReadAll(dir / "icons.json"), "{ broken");
  // Names are kept whole, whatever they hold.
  const PositionMap odd{{"a]b [c]\n\"d\"", {5, 6}}, {std::string(300, 'n') + "1", {1, 1}},
                        {std::string(300, 'n') + "2", {2, 2}}};
  EXPECT_EQ(ParsePositions(WritePositions(odd)), odd);
}

class OtherDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }
  }
  TempFolder dir_;
  std::string saved_;
};

constexpr const char* kItems0 =
    "# written by hand\n[*]\nwallpaper_mode=color\ndesktop_bg=#000000\n\n"
    "[a]\nx=20\ny=30\n\n[b]\nx=20\ny=120\n\n[zzz]\nx=400\ny=500\nfixed=true\n";

TEST_F(OtherDesktop, ReadsEachMonitorsFileInRootCoordinates) {
  WriteAll(dir_ / "pcmanfm/default/desktop-items-0.conf", kItems0);
  WriteAll(dir_ / "pcmanfm/default/desktop-items-1.conf", "[c]\nx=20\ny=30\n");
  OtherDesktopItems items("default");
  const std::vector<ServedMonitor> both{{0, {0, 0, 1920, 1080}}, {1, {1920, 0, 3840, 1080}}};
  EXPECT_EQ(items.Read(both), (PositionMap{{"a", {20, 30}}, {"b", {20, 120}}, {"zzz", {400, 500}},
                                           {"c", {1940, 30}}}));
  EXPECT_EQ(items.Read({both[1]}), (PositionMap{{"c", {1940, 30}}}));
}

TEST_F(OtherDesktop, WriteChangesOnlyItsGroupsKeys) {
  const std::string path = dir_ / "pcmanfm/default/desktop-items-0.conf";
  WriteAll(path, kItems0);
  OtherDesktopItems items("default");
  const std::vector<ServedMonitor> one{{0, {0, 0, 1920, 1080}}};
  ASSERT_TRUE(items.Write({{"a", {120, 30}}, {"new", {8, 290}}, {"bad]name", {8, 8}}}, one));
  EXPECT_EQ(items.Read(one), (PositionMap{{"a", {120, 30}}, {"b", {20, 120}}, {"zzz", {400, 500}},
                                          {"new", {8, 290}}}));
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("# written by hand"), std::string::npos);
  EXPECT_NE(text.find("wallpaper_mode=color"), std::string::npos);
  EXPECT_NE(text.find("fixed=true"), std::string::npos);
  EXPECT_EQ(text.find("bad"), std::string::npos);

  items.Rename("a", "b", one);  // b has a place: refused
  items.Rename("a", "d", one);
  EXPECT_EQ(items.Read(one), (PositionMap{{"d", {120, 30}}, {"b", {20, 120}}, {"zzz", {400, 500}},
                                          {"new", {8, 290}}}));
}

TEST_F(OtherDesktop, IconSizeAndProfile) {
  OtherDesktopItems items("default");
  EXPECT_EQ(items.IconSize(), 48);
  WriteAll(dir_ / "libfm/libfm.conf", "[config]\nsingle_click=0\n[ui]\nbig_icon_size=64\n");
  EXPECT_EQ(items.IconSize(), 64);
  using std::string_literals::operator""s;
  EXPECT_EQ(OtherDesktopItems::ProfileFromCommandLine("pcmanfm\0--desktop\0--profile\0lxde\0"s),
            "lxde");
  EXPECT_EQ(OtherDesktopItems::ProfileFromCommandLine("pcmanfm\0--profile=work\0"s), "work");
  EXPECT_EQ(OtherDesktopItems::ProfileFromCommandLine("pcmanfm\0--desktop\0"s), "default");
  EXPECT_EQ(OtherDesktopItems::ProfileFromCommandLine("pcmanfm\0--profile\0../../x\0"s),
            "default");
  EXPECT_NE(OtherDesktopItems::For({1, "Pcmanfm", 0}), nullptr);
  EXPECT_EQ(OtherDesktopItems::For({1, "Nautilus", 0}), nullptr);
}

TEST(Launchers, OnlyTheUsersOwnExecutableLauncherRuns) {
  TempFolder dir;
  WriteAll(dir / "run.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
  WriteAll(dir / "plain.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
  WriteAll(dir / "script.sh", "#!/bin/sh\n");
  ::chmod((dir / "run.desktop").c_str(), 0755);
  ::chmod((dir / "plain.desktop").c_str(), 0644);
  ::chmod((dir / "script.sh").c_str(), 0755);
  EXPECT_TRUE(IsTrustedLauncher(dir / "run.desktop"));
  EXPECT_FALSE(IsTrustedLauncher(dir / "plain.desktop"));
  EXPECT_FALSE(IsTrustedLauncher(dir / "script.sh"));
  EXPECT_EQ(ReadLauncher(dir / "plain.desktop").name, "Editor");
}

}  // namespace
}  // namespace desktop
