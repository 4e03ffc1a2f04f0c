// The application object against a recording player and a clock the test sets: the start
// position, the rotation's pre-load and switch, the settings-change message, the menu's
// commands and suspend/resume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/BQApplication.h"
#include "app/Settings.h"
#include "app/UiStrings.h"

namespace fs = std::filesystem;

namespace {

// Drives the application object through start, timer ticks, messages and menu commands, with a
// player that records its calls instead of rendering. The application owns the player, so the
// record lives in the fixture and is shared by reference; it outlives the applications made in the
// test bodies. A test writes the settings file, starts an instance at a chosen time, then moves
// the clock and calls the timer or sends a message directly, with no event loop. Results are read
// from the record, the application's public state and the settings file.
struct Calls {
  int creates = 0, builtIns = 0, switches = 0, stops = 0, volumes = 0;
  std::vector<std::string> loads;
  uint32_t volume = 0;
  bool mute = false;
  uint32_t picturePosition = 0;
  int iconFilter = 0;
  bool paused = false;
  // Set by the test and not by StartLoad, so a table can decide how long a load appears to last.
  bool loading = false;
  bool createFails = false;
  int scenes = 0;  // scenes alive: the built-in one and loaded ones
};

class RecordingPlayer : public ScenePlayerPort {
 public:
  explicit RecordingPlayer(Calls& calls) : c_(calls) {}
  bool Create(int) override {
    ++c_.creates;
    return !c_.createFails;
  }
  void SetVolume(uint32_t volume, bool mute) override {
    // The count tells a repeated call with the same values from no call at all, which the last
    // values alone cannot.
    ++c_.volumes;
    c_.volume = volume;
    c_.mute = mute;
  }
  void ShowBuiltInScene() override {
    ++c_.builtIns;
    c_.scenes = 1;
  }
  void StartLoad(const std::string& path) override { c_.loads.push_back(path); }
  bool Loading() const override { return c_.loading; }
  void SetSwitchPending() override { ++c_.switches; }
  void SetPicturePosition(uint32_t position) override { c_.picturePosition = position; }
  void SetIconFilter(int filter) override { c_.iconFilter = filter; }
  bool RenderFrame() override { return true; }
  void Pause(bool pause) override { c_.paused = pause; }
  void Stop() override {
    ++c_.stops;
    c_.scenes = 0;
  }
  void OnSoundEvent() override {}
  void OnHostChanged(int) override {}

 private:
  Calls& c_;
};

class TestApplication : public BQApplication {
 public:
  int failures = 0;
  // Counts the failure instead of running the base class's version, so a test can tell a silent
  // end of the start from a reported one.
  void ShowStartFailure() override { ++failures; }
  // Fixed at one, so the tests for monitor 0 do not depend on the screens of the machine.
  int MonitorCount() const override { return 1; }
};

class RotationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("glimvane-rotation-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Glimvane.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }
  std::string FileText() const {
    // Reads the raw bytes without going through the settings store, so the checks see what is
    // really on disk.
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A fresh instance for monitor 0 at time `now`, started with the file as it stands.
  std::unique_ptr<TestApplication> Start(int64_t now, bool expect = true) {
    SettingsStore::Instance().UseFile(path_);
    now_ = now;
    auto app = std::make_unique<TestApplication>();
    app->SetPlayer(std::make_unique<RecordingPlayer>(calls_));
    // The clock reads the fixture's now_ at each call, so a test moves time for a running instance
    // by assigning that member.
    app->SetClock([this] { return now_; });
    EXPECT_EQ(app->Init(nullptr, std::nullopt, 0), expect ? 1 : 0);
    return app;
  }
  // The extra text goes straight after the section header and must end each of its lines with a
  // newline, or the first playlist key would be glued to it.
  static std::string ThreeEntries(const std::string& extra) {
    return "[Monitor0]\n" + extra + "PlayList\\File000=/s/a.zeq\nPlayList\\File001=/s/b.zeq\n" +
           "PlayList\\File002=/s/c.zeq\n";
  }

  fs::path dir_;
  std::string path_;
  Calls calls_;
  int64_t now_ = 0;
};

// With 60 seconds as the playtime when none is set, a start at 1000 after a passed switch time is
// next due at 1060. Last shown b (index 1) gives index 2, and last shown c wraps to 0. The entry
// /s/B.zeq matches nothing because paths compare with case. A switch time still ahead is kept as
// it is.
TEST_F(RotationTest, StartPositionFromLastWallpaperAndSwitchTime) {
  struct Case {
    const char* extra;
    int64_t now;
    size_t current;
    int64_t nextSwitch;
  } cases[] = {
      // Switch time passed: the entry after the last one shown, due a playtime from now.
      {"last_wallpaper=/s/b.zeq\nnext_wp_time=100\n", 1000, 2, 1060},
      {"last_wallpaper=/s/c.zeq\nnext_wp_time=100\nplaytime=5\n", 1000, 0, 1005},
      // Naming no entry: the first.
      {"last_wallpaper=/s/x.zeq\nnext_wp_time=100\n", 1000, 0, 1060},
      {"last_wallpaper=/s/B.zeq\nnext_wp_time=100\n", 1000, 0, 1060},
      // Not yet due: stays on the last one shown.
      {"last_wallpaper=/s/b.zeq\nnext_wp_time=5000\n", 1000, 1, 5000},
      {"next_wp_time=5000\n", 1000, 0, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Write(ThreeEntries(c.extra));
    // The previous case's application is already destroyed here, so nothing it did while closing
    // can land in the new record.
    calls_ = {};
    auto app = Start(c.now);
    EXPECT_EQ(app->current, c.current);
    EXPECT_EQ(app->nextSwitchTime, c.nextSwitch);
    ASSERT_EQ(calls_.loads.size(), 1u);
    EXPECT_EQ(calls_.loads[0], app->playlist[c.current]);
    // The first scene is requested and its switch marked pending during Init itself, without
    // waiting for a timer tick.
    EXPECT_EQ(calls_.switches, 1);
    EXPECT_EQ(calls_.builtIns, 1);
  }
  // Nothing written at start.
  EXPECT_EQ(FileText(), ThreeEntries("next_wp_time=5000\n"));
}

TEST_F(RotationTest, ShuffledOrderIsTheStoresFixedOrder) {
  Write(ThreeEntries("RndOrder=1\nnext_wp_time=5000\n"));
  auto app = Start(1000);
  std::vector<std::string> expected{"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"};
  ShufflePlaylist(expected);
  EXPECT_EQ(app->playlist, expected);
  // Guards the check above: if the shuffle left these three entries in place, an application that
  // never shuffled would pass too.
  EXPECT_NE(app->playlist, (std::vector<std::string>{"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}));
}

TEST_F(RotationTest, EmptyPlaylistEndsTheStartSilently) {
  Write("[Monitor0]\nplaytime=5\n");
  auto app = Start(1000, false);
  // The empty list is noticed before the player is asked to create anything, and it counts as a
  // quiet end, not a failure to report.
  EXPECT_EQ(calls_.creates, 0);
  EXPECT_EQ(app->failures, 0);
  Write("[Monitor0]\nPlayList\\File000=\n");  // only a gap
  auto again = Start(1000, false);
}

TEST_F(RotationTest, NoDeviceEndsTheStart) {
  Write(ThreeEntries(""));
  calls_.createFails = true;
  auto app = Start(1000, false);
  EXPECT_TRUE(calls_.loads.empty());
}

TEST_F(RotationTest, PreloadTenSecondsAheadThenSwitchWritesTheSettings) {
  Write(ThreeEntries("last_wallpaper=/s/a.zeq\nnext_wp_time=1100\nplaytime=60\n"));
  auto app = Start(1000);
  ASSERT_EQ(app->current, 0u);
  // The start has already recorded one load and one switch; clear them so the table counts just
  // what the ticks cause.
  calls_.loads.clear();
  calls_.switches = 0;
  // The index moves on when the pre-load starts, not at the switch. The next due time counts from
  // the tick that switched: the one at 1101 gives 1101 + 60 = 1161, so c is pre-loaded once the
  // clock is past 1151, and the one at 1162 gives 1222.
  struct Step {
    int64_t now;
    bool loadingBefore;
    size_t loads;
    int switches;
    size_t current;
  } steps[] = {
      {1089, false, 0, 0, 0},  // 1100 - 10 is not yet before now
      {1091, false, 1, 0, 1},  // pre-load of b
      {1095, true, 1, 0, 1},   // loading: no second pre-load
      {1100, true, 1, 0, 1},   // due time itself: not yet past
      {1101, true, 1, 1, 1},   // switch; next due at 1161
      {1150, false, 1, 1, 1},  // b adopted, nothing loading
      {1152, false, 2, 1, 2},  // pre-load of c
      {1162, true, 2, 2, 2},   // c not adopted yet: the switch only
  };
  for (const Step& s : steps) {
    now_ = s.now;
    calls_.loading = s.loadingBefore;
    app->OnTimer();
    EXPECT_EQ(calls_.loads.size(), s.loads) << s.now;
    EXPECT_EQ(calls_.switches, s.switches) << s.now;
    EXPECT_EQ(app->current, s.current) << s.now;
  }
  EXPECT_EQ(calls_.loads, (std::vector<std::string>{"/s/b.zeq", "/s/c.zeq"}));
  EXPECT_EQ(app->nextSwitchTime, 1222);
  SettingsStore::Instance().UseFile(path_);
  SettingsStore::Instance().SetKey(SettingsStore::KeyForMonitor(0));
  // The file holds the entry just switched to and its next due time, so a later start can pick up
  // from there.
  EXPECT_EQ(STR_KEY<RK_last_wallpaper>().Get(), "/s/c.zeq");
  EXPECT_EQ(DWORD_KEY<RK_next_wp_time>().Get(), 1222u);
}

TEST_F(RotationTest, LateLoadStillSwitchesOnceAndWrapsAround) {
  Write("[Monitor0]\nPlayList\\File000=/s/a.zeq\nPlayList\\File001=/s/b.zeq\n"
        "last_wallpaper=/s/b.zeq\nnext_wp_time=2000\nplaytime=30\n");
  auto app = Start(1000);
  ASSERT_EQ(app->current, 1u);
  calls_.loads.clear();
  // Five seconds before the switch is inside the ten-second window, and the entry after index 1 of
  // two is index 0.
  now_ = 1995;
  app->OnTimer();  // pre-load wraps to the first entry
  EXPECT_EQ(calls_.loads, std::vector<std::string>{"/s/a.zeq"});
  EXPECT_EQ(app->current, 0u);
}

TEST_F(RotationTest, OneEntryNeverRotatesNorWrites) {
  // The stored switch time has long passed, so a list of two or more would rotate here.
  Write("[Monitor0]\nPlayList\\File000=/s/a.zeq\nnext_wp_time=10\n");
  auto app = Start(1000);
  const std::string before = FileText();
  calls_.loads.clear();
  // 43 ticks from 1000 to 1294 span more than four default playtimes, so both the pre-load window
  // and the due time would be crossed several times.
  for (int64_t t = 1000; t < 1300; t += 7) {
    now_ = t;
    app->OnTimer();
  }
  EXPECT_TRUE(calls_.loads.empty());
  EXPECT_EQ(FileText(), before);
  // The "wallpaper" value plays one scene the same way.
  Write("[Monitor0]\nwallpaper=/w/one.zeq\nPlayList\\File000=/s/a.zeq\nPlayList\\File001=/s/b.zeq\n");
  auto single = Start(1000);
  // The wallpaper value wins over the two playlist entries in the same section.
  EXPECT_EQ(single->playlist, std::vector<std::string>{"/w/one.zeq"});
}

// Each case starts on b, rewrites the file and sends the change message. The current entry is
// followed by path, so b moving from index 1 to 0 stays current, while a list without b falls back
// to its first entry. A new playtime shifts the stored switch time by the difference: 60 to 90
// gives 5000 + 30 = 5030, and 60 to 20 gives 5000 - 40 = 4960. Volume and mute share one player
// call, made when either differs.
TEST_F(RotationTest, SettingsChangedTable) {
  struct Case {
    const char* name;
    std::string after;
    bool closes;
    std::vector<std::string> playlist;
    std::string current;
    uint32_t nextWp;
    int volumes;
    uint32_t volume;
    bool mute;
    uint32_t picPos;
  };
  const std::string base = "next_wp_time=5000\nplaytime=60\nSoundVolume=50\nMute=0\nPicPos=2\n";
  const Case cases[] = {
      {"nothing changed", ThreeEntries(base), false, {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"},
       "/s/b.zeq", 5000, 0, 50, false, 2},
      {"playlist emptied", "[Monitor0]\n" + base, true, {}, "", 5000, 0, 50, false, 2},
      {"entry kept in a new list",
       "[Monitor0]\n" + base + "PlayList\\File000=/s/b.zeq\nPlayList\\File001=/s/d.zeq\n", false,
       {"/s/b.zeq", "/s/d.zeq"}, "/s/b.zeq", 5000, 0, 50, false, 2},
      {"entry gone", "[Monitor0]\n" + base + "PlayList\\File000=/s/d.zeq\nPlayList\\File001=/s/e.zeq\n",
       false, {"/s/d.zeq", "/s/e.zeq"}, "/s/d.zeq", 5000, 0, 50, false, 2},
      {"playtime longer",
       ThreeEntries("next_wp_time=5000\nplaytime=90\nSoundVolume=50\nMute=0\nPicPos=2\n"), false,
       {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}, "/s/b.zeq", 5030, 0, 50, false, 2},
      {"playtime shorter",
       ThreeEntries("next_wp_time=5000\nplaytime=20\nSoundVolume=50\nMute=0\nPicPos=2\n"), false,
       {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}, "/s/b.zeq", 4960, 0, 50, false, 2},
      {"volume and mute together",
       ThreeEntries("next_wp_time=5000\nplaytime=60\nSoundVolume=20\nMute=1\nPicPos=2\n"), false,
       {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}, "/s/b.zeq", 5000, 1, 20, true, 2},
      {"mute only", ThreeEntries("next_wp_time=5000\nplaytime=60\nSoundVolume=50\nMute=1\nPicPos=2\n"),
       false, {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}, "/s/b.zeq", 5000, 1, 50, true, 2},
      {"picture position", ThreeEntries("next_wp_time=5000\nplaytime=60\nSoundVolume=50\nMute=0\nPicPos=0\n"),
       false, {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}, "/s/b.zeq", 5000, 0, 50, false, 0},
      {"wallpaper set meanwhile: ignored",
       ThreeEntries(base + "wallpaper=/w/new.zeq\n"), false,
       {"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"}, "/s/b.zeq", 5000, 0, 50, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // last_wallpaper appears in the starting file but not in the changed ones, so the current
    // entry afterwards has to come from the running instance.
    Write(ThreeEntries(base + "last_wallpaper=/s/b.zeq\n"));
    calls_ = {};
    auto app = Start(1000);
    ASSERT_EQ(app->current, 1u);
    // The start sets the volume as well, so the table's number is the difference from here.
    const int volumes_at_start = calls_.volumes;
    Write(c.after);
    app->ProcessMessage(WM_SETTINGSCHANGED, 0, 0);
    EXPECT_EQ(app->QuitRequested(), c.closes);
    // An emptied playlist has no current entry, so the index below would be out of range.
    if (c.closes) continue;
    EXPECT_EQ(app->playlist, c.playlist);
    EXPECT_EQ(app->playlist[app->current], c.current);
    EXPECT_EQ(DWORD_KEY<RK_next_wp_time>().Get(), c.nextWp);
    EXPECT_EQ(app->nextSwitchTime, 5000);  // the running rotation keeps its time
    EXPECT_EQ(calls_.volumes - volumes_at_start, c.volumes);
    EXPECT_EQ(calls_.volume, c.volume);
    EXPECT_EQ(calls_.mute, c.mute);
    EXPECT_EQ(calls_.picturePosition, c.picPos);
  }
}

TEST_F(RotationTest, SettingsChangedReshufflesWithTheFixedSeed) {
  Write(ThreeEntries("next_wp_time=5000\n"));
  auto app = Start(1000);
  Write(ThreeEntries("next_wp_time=5000\nRndOrder=1\n"));
  app->OnSettingsChanged();
  std::vector<std::string> expected{"/s/a.zeq", "/s/b.zeq", "/s/c.zeq"};
  ShufflePlaylist(expected);
  EXPECT_EQ(app->playlist, expected);
  // The instance was on a before the list was reordered and stays on it at its new index.
  EXPECT_EQ(app->playlist[app->current], "/s/a.zeq");
}

TEST_F(RotationTest, MenuCommands) {
  Write(ThreeEntries("SoundVolume=40\nMute=0\n"));
  auto app = Start(1000);
  app->ProcessMessage(WM_COMMAND, ID_PAUSE, 0);
  EXPECT_TRUE(app->paused);
  EXPECT_TRUE(calls_.paused);
  // The menu is built from the application's paused flag, and its third item changes its text
  // accordingly.
  EXPECT_EQ(TrayMenuModel(false, app->paused, kLangEnglish)[2].text, "Resume");
  app->ProcessMessage(WM_COMMAND, ID_MUTE, 0);
  EXPECT_TRUE(calls_.mute);
  // Muting keeps the volume at 40 and passes the flag beside it, so unmuting needs no stored copy
  // of the old level.
  EXPECT_EQ(calls_.volume, 40u);
  EXPECT_NE(FileText().find("Mute=1"), std::string::npos);
  app->ProcessMessage(WM_COMMAND, ID_MUTE, 0);
  EXPECT_FALSE(calls_.mute);
  app->ProcessMessage(WM_COMMAND, 12345, 0);  // unknown: nothing
  EXPECT_FALSE(app->QuitRequested());
  // Exit while paused closes normally.
  app->ProcessMessage(WM_COMMAND, ID_EXIT, 0);
  EXPECT_TRUE(app->QuitRequested());
  // At least one, because closing may stop the player more than once; what matters is that no
  // scene is left.
  EXPECT_GE(calls_.stops, 1);
  EXPECT_EQ(calls_.scenes, 0);
}

TEST_F(RotationTest, SuspendAndResumeTwiceLeaveOneSceneSet) {
  Write(ThreeEntries("last_wallpaper=/s/b.zeq\nnext_wp_time=5000\n"));
  auto app = Start(1000);
  for (int round = 0; round < 2; ++round) {
    app->ProcessMessage(WM_SUSPEND, 0, 0);
    EXPECT_EQ(calls_.scenes, 0);
    EXPECT_TRUE(calls_.paused);
    app->ProcessMessage(WM_RESUME, 0, 0);
    EXPECT_EQ(calls_.scenes, 1);
    EXPECT_FALSE(calls_.paused);
  }
  // One create at the start and one for each of two resumes, against one stop for each suspend. A
  // resume loads the current entry b again and does not advance the rotation.
  EXPECT_EQ(calls_.creates, 3);
  EXPECT_EQ(calls_.stops, 2);
  EXPECT_EQ(calls_.loads,
            (std::vector<std::string>{"/s/b.zeq", "/s/b.zeq", "/s/b.zeq"}));
}

TEST_F(RotationTest, PreviewPlaysItsOneFile) {
  const std::string scene = (dir_ / "p.zeq").string();
  std::ofstream(scene) << "x";
  Write(ThreeEntries(""));
  SettingsStore::Instance().UseFile(path_);
  TestApplication app;
  app.SetPlayer(std::make_unique<RecordingPlayer>(calls_));
  // A file passed as the second argument makes this a preview: it replaces the three entries in
  // the settings, and the tray icon is turned off.
  ASSERT_EQ(app.Init(nullptr, scene, 0), 1);
  EXPECT_TRUE(app.previewMode);
  EXPECT_FALSE(app.showTrayIcon);
  EXPECT_EQ(app.playlist, std::vector<std::string>{scene});
}

// An exception from a start step must not leave Init. It becomes a return of 0 with one failure
// shown, unlike the empty playlist, which returns 0 without showing any.
TEST_F(RotationTest, StartStepThrowingShowsTheFailureBox) {
  class Throwing : public TestApplication {
   public:
    bool RunScreensaver() override { throw std::runtime_error("bad"); }
  };
  Write(ThreeEntries(""));
  SettingsStore::Instance().UseFile(path_);
  Throwing app;
  EXPECT_EQ(app.Init(nullptr, std::nullopt, 0), 0);
  EXPECT_EQ(app.failures, 1);
}

// A line before the first section header belongs to the top level, and that value wins over
// Monitor0's own Lang. Names match with case, so Russian with a capital is unknown and gives
// English; this also shows that the second start does not keep the first one's French.
TEST_F(RotationTest, LanguageReadFromTheTopLevel) {
  Write("Lang=french\n" + ThreeEntries("Lang=russian\n"));
  auto app = Start(1000);
  EXPECT_EQ(UiLanguage(), kLangFrench);
  Write("Lang=Russian\n" + ThreeEntries(""));
  auto other = Start(1000);
  EXPECT_EQ(UiLanguage(), kLangEnglish);
}

}  // namespace
