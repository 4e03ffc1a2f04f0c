// The settings store: defaults, hand-written files, the change check, write-through setters,
// the playlist and its fixed shuffle.
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

// Gives each test its own directory and points the process-wide settings store at a file in it.
// The file does not exist until a test calls WriteFile or a setter stores something.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane-settings-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    // The name of a parameterized test contains a slash, as in OnlyZeroToFiveAreTaken/0, so more
    // than one directory level may have to be made.
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "Glimvane.ini").string();
    UseFile();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A fresh start: nothing cached.
  void UseFile(const std::string& key = SettingsStore::KeyForMonitor(0)) {
    // The store is a singleton that outlives the test, so values cached by an earlier test must be
    // dropped before the key is chosen.
    SettingsStore::Instance().UseFile(path_);
    SettingsStore::Instance().SetKey(key);
  }
  // Replaces the whole file behind the store's back, as an editor would. The temporary stream
  // closes at the end of the statement, so a read that follows sees the full text.
  void WriteFile(const std::string& text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }
  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(SettingsFixture, MissingFileGivesTheDefaults) {
  // With no file, each setting falls back to its own default, and these are not all zero: Mute is
  // on and the volume is 100.
  EXPECT_EQ(DWORD_KEY<RK_SleepTime>().Get(), 1u);
  EXPECT_EQ(DWORD_KEY<RK_PicPos>().Get(), 2u);
  EXPECT_EQ(DWORD_KEY<RK_SoundVolume>().Get(), 100u);
  EXPECT_TRUE(DWORD_KEY<RK_Mute>().Get());
  EXPECT_EQ(DWORD_KEY<RK_playtime>().Get(), 60u);
  EXPECT_EQ(DWORD_KEY<RK_next_wp_time>().Get(), 0u);
  EXPECT_FALSE(DWORD_KEY<RK_RndOrder>().Get());
  EXPECT_FALSE(DWORD_KEY<RK_IconSmoothing>().Get());
  EXPECT_FALSE(DWORD_KEY<RK_OldIcnRnd>().Get());
  EXPECT_EQ(STR_KEY<RK_wallpaper>().Get(), "");
  EXPECT_EQ(STR_KEY<RK_last_wallpaper>().Get(), "");
  EXPECT_EQ(STR_KEY<RK_Lang>().Get(), "");
  std::vector<std::string> playlist;
  SettingsStore::Instance().ReadPlayList(playlist);
  EXPECT_TRUE(playlist.empty());
  EXPECT_FALSE(std::filesystem::exists(path_)) << "reading writes nothing";
}

TEST_F(SettingsFixture, HandWrittenFileIsReadPerMonitor) {
  // Covers what a person may type: a comment line, keys ahead of the first section, spaces around
  // the equals sign, a word for a boolean, hexadecimal (0x1E is 30) and a quoted key. In the
  // wallpaper path the comma, semicolon, hash and backslash are plain characters. Quotes around a
  // value keep its outer spaces.
  WriteFile(
      "; written by hand\n"
      "Lang=fr\n"
      "SleepTime=4\n"
      "[Monitor0]\n"
      "SleepTime=3\n"
      "PicPos=0\n"
      "SoundVolume = 40\n"
      "Mute=false\n"
      "playtime=0x1E\n"
      "RndOrder=1\n"
      "\"Icon smoothing\"=1\n"
      "wallpaper=/home/u/My Scenes/sea, waves; night #2\\a.zeq\n"
      "last_wallpaper=\"  spaced  \"\n"
      "[Monitor1]\n"
      "SleepTime=0\n");
  EXPECT_EQ(DWORD_KEY<RK_SleepTime>().Get(), 3u);
  EXPECT_EQ(DWORD_KEY<RK_PicPos>().Get(), 0u);
  EXPECT_EQ(DWORD_KEY<RK_SoundVolume>().Get(), 40u);
  EXPECT_FALSE(DWORD_KEY<RK_Mute>().Get());
  EXPECT_EQ(DWORD_KEY<RK_playtime>().Get(), 30u);
  EXPECT_TRUE(DWORD_KEY<RK_RndOrder>().Get());
  EXPECT_TRUE(DWORD_KEY<RK_IconSmoothing>().Get());
  EXPECT_EQ(STR_KEY<RK_wallpaper>().Get(), "/home/u/My Scenes/sea, waves; night #2\\a.zeq");
  EXPECT_EQ(STR_KEY<RK_last_wallpaper>().Get(), "  spaced  ");
  EXPECT_EQ(STR_KEY<RK_Lang>().Get(), "fr") << "the language lives at the top level only";

  // Index -1 selects the keys ahead of the first section, where SleepTime is 4.
  UseFile(SettingsStore::KeyForMonitor(-1));
  EXPECT_EQ(DWORD_KEY<RK_SleepTime>().Get(), 4u);
  UseFile(SettingsStore::KeyForMonitor(1));
  // A stored 0 is a value of its own and must not be taken for a missing one. PicPos is absent
  // from this section, so it gives the default 2 and not the 0 of Monitor0.
  EXPECT_EQ(DWORD_KEY<RK_SleepTime>().Get(), 0u);
  EXPECT_EQ(DWORD_KEY<RK_PicPos>().Get(), 2u);
}

TEST_F(SettingsFixture, QSettingsStyleKeyForIconSmoothing) {
  // %22 is a quote and %20 a space, so this names the same key as the quoted form in the
  // hand-written file.
  WriteFile("[Monitor0]\n%22Icon%20smoothing%22=1\n");
  EXPECT_TRUE(DWORD_KEY<RK_IconSmoothing>().Get());
}

struct SleepCase {
  const char* text;
  uint32_t value;
};

// SettingsFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SleepTimeValues : public SettingsFixture,
                        public ::testing::WithParamInterface<SleepCase> {};

TEST_P(SleepTimeValues, OnlyZeroToFiveAreTaken) {
  WriteFile(std::string("[Monitor0]\nSleepTime=") + GetParam().text + "\n");
  EXPECT_EQ(DWORD_KEY<RK_SleepTime>().Get(), GetParam().value);
  EXPECT_GT(FramePeriodMs(), 0);
}

// A value outside 0 to 5 gives the default 1 and is not clamped: 6 becomes 1, not 5. 4294967296 is
// 2 to the power of 32, which would wrap to a valid 0 if it were cut to 32 bits before the range
// check. Trailing characters spoil the number, so 3x does not count as 3.
INSTANTIATE_TEST_SUITE_P(Table, SleepTimeValues,
                         ::testing::Values(SleepCase{"0", 0}, SleepCase{"5", 5},
                                           SleepCase{"2", 2}, SleepCase{"-1", 1},
                                           SleepCase{"6", 1}, SleepCase{"7", 1},
                                           SleepCase{"4294967295", 1},
                                           SleepCase{"4294967296", 1}, SleepCase{"text", 1},
                                           SleepCase{"3x", 1}, SleepCase{"", 1}));

TEST(FramePeriod, FromSleepTime) {
  const int expected[] = {16, 20, 25, 33, 50, 100};
  for (uint32_t s = 0; s < 6; ++s) EXPECT_EQ(FramePeriodMs(s), expected[s]) << s;
  // Values past the table get the period of SleepTime 1, the default, so no input can index beyond
  // the six entries or give a zero period.
  EXPECT_EQ(FramePeriodMs(6), 20);
  EXPECT_EQ(FramePeriodMs(0xFFFFFFFFu), 20);
}

TEST_F(SettingsFixture, ChangeCheckReadsTheFileAgain) {
  WriteFile("[Monitor0]\nSoundVolume=40\nPicPos=1\n");
  EXPECT_EQ(DWORD_KEY<RK_SoundVolume>().Get(), 40u);
  EXPECT_FALSE(DWORD_KEY<RK_SoundVolume>().Refresh());
  // Another program edits the file (a different size, so the change shows at once).
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteFile("[Monitor0]\nSoundVolume=75\nPicPos=1\nplaytime=90\n");
  EXPECT_EQ(DWORD_KEY<RK_SoundVolume>().Get(), 40u) << "cached until checked";
  // Refresh reads the file, compares with the cached value and stores the new one. It reports true
  // for 40 to 75 here, and false on the next call because the cache already holds 75.
  EXPECT_TRUE(DWORD_KEY<RK_SoundVolume>().Refresh());
  EXPECT_EQ(DWORD_KEY<RK_SoundVolume>().Get(), 75u);
  EXPECT_FALSE(DWORD_KEY<RK_SoundVolume>().Refresh());
  // PicPos has not been read before either, so there is no earlier value it could differ from.
  EXPECT_FALSE(DWORD_KEY<RK_PicPos>().Refresh());
  EXPECT_FALSE(DWORD_KEY<RK_playtime>().Refresh()) << "a first check only fills the cache";
  EXPECT_EQ(DWORD_KEY<RK_playtime>().Get(), 90u);
}

TEST_F(SettingsFixture, SettersWriteThrough) {
  WriteFile("[Monitor0]\nMute=1\nPlayList\\File000=/a;b.zeq\n");
  EXPECT_TRUE(DWORD_KEY<RK_Mute>().Get());
  DWORD_KEY<RK_Mute>().Set(false);
  EXPECT_FALSE(DWORD_KEY<RK_Mute>().Get());
  EXPECT_FALSE(DWORD_KEY<RK_Mute>().Refresh()) << "the file holds what was set";
  DWORD_KEY<RK_OldIcnRnd>().Set(true);
  DWORD_KEY<RK_next_wp_time>().Set(4000000000u);
  // The comma, semicolon, hash and backslash could each be taken for syntax in an ini file. The
  // path must come back exactly as it was set.
  const std::string odd = "/home/u/a, b; c #d\\e.zeq";
  STR_KEY<RK_last_wallpaper>().Set(odd);
  const std::string spaced = "  lead.zeq";

  // Without dropping the cache, the checks below would pass on the values in memory and prove
  // nothing about the file.
  UseFile();  // a new run reads the file
  EXPECT_FALSE(DWORD_KEY<RK_Mute>().Get());
  EXPECT_TRUE(DWORD_KEY<RK_OldIcnRnd>().Get());
  EXPECT_EQ(STR_KEY<RK_last_wallpaper>().Get(), odd);
  STR_KEY<RK_last_wallpaper>().Set(spaced);
  UseFile();
  EXPECT_EQ(STR_KEY<RK_last_wallpaper>().Get(), spaced);
  // Booleans are stored as 0 or 1; other values stay where they were.
  EXPECT_NE(FileText().find("Mute=0"), std::string::npos) << FileText();
  EXPECT_NE(FileText().find("OldIcnRnd=1"), std::string::npos) << FileText();
  // Writing one key must leave unrelated lines as they were, including a semicolon without quotes
  // around it.
  EXPECT_NE(FileText().find("PlayList\\File000=/a;b.zeq"), std::string::npos) << FileText();
}

TEST_F(SettingsFixture, NextSwitchTimeAfter2038StaysInTheFuture) {
  // 2106-ish: the low 32 bits of a time past January 2038 have the top bit set.
  WriteFile("[Monitor0]\nnext_wp_time=4000000000\n");
  // Read as a signed 32-bit number, 4000000000 would be -294967296, a time long past, and the next
  // switch would seem overdue.
  EXPECT_EQ(NextWallpaperTime(), int64_t{4000000000});
  EXPECT_GT(NextWallpaperTime(), int64_t{0x7FFFFFFF});
}

TEST_F(SettingsFixture, LongStringsAreReadWhole) {
  const std::string path = "/" + std::string(1000, 'x') + "/scene.zeq";
  WriteFile("[Monitor0]\nwallpaper=" + path + "\nPlayList\\File000=" + path + "\n");
  EXPECT_EQ(STR_KEY<RK_wallpaper>().Get(), path);
  std::vector<std::string> playlist;
  SettingsStore::Instance().ReadPlayList(playlist);
  ASSERT_EQ(playlist.size(), 1u);
  EXPECT_EQ(playlist[0], path);
}

TEST_F(SettingsFixture, PlaylistWithAGapKeepsTheCount) {
  WriteFile(
      "[Monitor0]\n"
      "PlayList\\File000=/scenes/first one.zeq\n"
      "PlayList\\File002=/scenes/third.zeq\n"
      "[Monitor1]\n"
      "PlayList\\File000=/scenes/other.zeq\n");
  std::vector<std::string> playlist = {"kept"};
  SettingsStore::Instance().ReadPlayList(playlist);
  // The number of entries is counted first, and that many indexes are then read from 000 upwards.
  // Two entries exist, so File000 and File001 are read: the missing one gives an empty string and
  // File002 is not reached. The result is appended, so what the vector held before stays.
  EXPECT_EQ(playlist, (std::vector<std::string>{"kept", "/scenes/first one.zeq", ""}));

  UseFile(SettingsStore::KeyForMonitor(-1));
  // ReadPlayList appends, so entries left from the first read would hide the empty result.
  playlist.clear();
  SettingsStore::Instance().ReadPlayList(playlist);
  EXPECT_TRUE(playlist.empty()) << "the all-monitors key has no playlist here";
}

TEST(SettingsKey, NamesTheGroup) {
  EXPECT_EQ(SettingsStore::KeyForMonitor(-1), "Software\\Tessavo\\Glimvane\\");
  EXPECT_EQ(SettingsStore::KeyForMonitor(3), "Software\\Tessavo\\Glimvane\\Monitor3\\");
  // GroupOfKey undoes KeyForMonitor: it strips the common prefix and the closing backslash. An
  // empty group stands for the keys ahead of the first section.
  EXPECT_EQ(SettingsStore::GroupOfKey("Software\\Tessavo\\Glimvane\\"), "");
  EXPECT_EQ(SettingsStore::GroupOfKey("Software\\Tessavo\\Glimvane\\Monitor3\\"), "Monitor3");
}

struct ShuffleCase {
  size_t n;
  const char* order;  // worked out by hand from the engine's first outputs
};

class Shuffle : public ::testing::TestWithParam<ShuffleCase> {};

TEST_P(Shuffle, GivesTheFixedOrder) {
  std::vector<std::string> playlist;
  // Each entry is a single letter, so the joined string shows the order directly.
  for (size_t i = 0; i < GetParam().n; ++i) playlist.push_back(std::string(1, char('a' + i)));
  // Entries are placed from the front, so a longer list continues the result of the shorter one:
  // cba plus d is cbad, and swapping 3,0 gives dbac. Adding e gives dbace, and swapping 4,2 gives
  // dbeca. Lists of zero or one entry stay as they are.
  ShufflePlaylist(playlist);
  std::string order;
  for (const auto& entry : playlist) order += entry;
  EXPECT_EQ(order, GetParam().order);
}

// The engine seeded with 10 starts 3312796937, 1283169405, 89128932, 2124247567. None is
// rejected for m <= 5, so entry k swaps with output(k) mod (k + 1):
//   n = 2: 3312796937 mod 2 = 1 -> ab
//   n = 3: then 1283169405 mod 3 = 0 -> swap 2,0 -> cba
//   n = 4: then 89128932 mod 4 = 0 -> swap 3,0 -> dbac
//   n = 5: then 2124247567 mod 5 = 2 -> swap 4,2 -> dbeca
INSTANTIATE_TEST_SUITE_P(HandChecked, Shuffle,
                         ::testing::Values(ShuffleCase{0, ""}, ShuffleCase{1, "a"},
                                           ShuffleCase{2, "ab"}, ShuffleCase{3, "cba"},
                                           ShuffleCase{4, "dbac"}, ShuffleCase{5, "dbeca"}));

// The C++ standard fixes the output of mt19937 for a given seed, but not the results of
// std::shuffle or the distributions. The orders above can therefore be worked out by hand only
// from the raw engine outputs, which this test pins down.
TEST(ShuffleEngine, StandardMersenneTwisterSeededWithTen) {
  std::mt19937 engine(10);
  EXPECT_EQ(engine(), 3312796937u);
  EXPECT_EQ(engine(), 1283169405u);
}

}  // namespace
