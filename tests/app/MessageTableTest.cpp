// The host window's message table: which handler each message reaches, the frame timer's
// period, and the close path.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/BQApplication.h"
#include "app/Settings.h"

namespace {

// Replaces the handlers with ones that only note their name, while ProcessMessage stays the real
// one. The overrides do not call the base class, so a test sees the dispatch and none of the
// handlers' own effects. The order of the entries is the order of the calls.
class RecordingApp : public BQApplication {
 public:
  std::vector<std::string> calls;
  void OnTimer() override { calls.push_back("OnTimer"); }
  void OnCommand(uintptr_t id) override { calls.push_back("OnCommand " + std::to_string(id)); }
  void OnTrayNotify(intptr_t l) override { calls.push_back("OnTrayNotify " + std::to_string(l)); }
  void Stop() override { calls.push_back("Stop"); }
  void RemoveTrayIcon() override { calls.push_back("RemoveTrayIcon"); }
  bool AddTrayIcon() override {
    calls.push_back("AddTrayIcon");
    return true;
  }
  bool RunScreensaver() override {
    calls.push_back("RunScreensaver");
    return true;
  }
  void PauseRendering(bool pause) override {
    calls.push_back(pause ? "Pause" : "Unpause");
  }
  void OnSettingsChanged() override { calls.push_back("OnSettingsChanged"); }
  void OnSoundEvent() override { calls.push_back("OnSoundEvent"); }
  void RenderOneFrame() override { calls.push_back("RenderOneFrame"); }
};

// Creates the one application object a Qt process may have, on first use, and hands out the same
// one afterwards. QCoreApplication keeps referring to argc and argv, so these must live as long as
// it does and are static too.
QCoreApplication& Qt() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

struct MessageCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  uint32_t message;
  uintptr_t w_param;
  intptr_t l_param;
  std::vector<std::string> calls;
  intptr_t result;
};

class MessageTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTable, ReachesItsHandler) {
  Qt();
  RecordingApp app;
  const MessageCase& c = GetParam();
  EXPECT_EQ(app.ProcessMessage(c.message, c.w_param, c.l_param), c.result);
  // Comparing whole vectors checks the order as well, and fails on an additional call.
  EXPECT_EQ(app.calls, c.calls);
}

// The tray case passes 0x204, which is 516 in decimal, as the handler records it. Paint is the one
// message here that returns 1. An unknown message reaches no handler and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTable,
    ::testing::Values(
        MessageCase{"paint", WM_PAINT, 0, 0, {"RenderOneFrame"}, 1},
        MessageCase{"command", WM_COMMAND, 40018, 0, {"OnCommand 40018"}, 0},
        MessageCase{"timer", WM_TIMER, 1, 0, {"OnTimer"}, 0},
        MessageCase{"tray", WM_TRAYNOTIFY, 0, 0x204, {"OnTrayNotify 516"}, 0},
        MessageCase{"suspend", WM_SUSPEND, 0, 0, {"Stop", "Pause", "RemoveTrayIcon"}, 0},
        MessageCase{"resume", WM_RESUME, 0, 0, {"Unpause", "RunScreensaver", "AddTrayIcon"}, 0},
        MessageCase{"settings", WM_SETTINGSCHANGED, 0, 0, {"OnSettingsChanged"}, 0},
        MessageCase{"sound", WM_APP, 0, 0, {"OnSoundEvent"}, 0},
        MessageCase{"destroy", WM_DESTROY, 0, 0, {"Stop", "RemoveTrayIcon"}, 0},
        MessageCase{"close", WM_CLOSE, 0, 0, {"Stop", "RemoveTrayIcon"}, 0},
        MessageCase{"other", 0x1234, 0, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageLoop, DestroyEndsTheLoopOnceAndStopsTheTimer) {
  Qt();
  RecordingApp app;
  app.ArmTimer(10);
  app.ProcessMessage(WM_DESTROY, 0, 0);
  EXPECT_TRUE(app.QuitRequested());
  app.ProcessMessage(WM_DESTROY, 0, 0);  // a second close while winding down
  app.ProcessMessage(WM_TIMER, 1, 0);    // a tick already queued
  // The first WM_DESTROY accounts for both entries. The second adds nothing, and the late tick
  // does not reach OnTimer, although the same message does in the table above while no quit is
  // requested.
  EXPECT_EQ(app.calls, (std::vector<std::string>{"Stop", "RemoveTrayIcon"}));
}

TEST(MessageLoop, TimerRunsAtTheFramePeriod) {
  Qt();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("glimvane-timer-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // store is pointed at the file.
  std::ofstream(dir / "Glimvane.ini") << "[Monitor0]\nSleepTime=5\nPlayList\\File000=/s/a.zeq\n";
  SettingsStore::Instance().UseFile((dir / "Glimvane.ini").string());
  SettingsStore::Instance().SetKey(SettingsStore::KeyForMonitor(0));

  RecordingApp app;
  ASSERT_EQ(app.Init(nullptr, std::nullopt, 0), 1);
  // SleepTime=5 selects the longest period, 100 ms.
  EXPECT_EQ(app.TimerInterval(), 100);
  // Ticks come from the event loop and re-arm the timer each time.
  QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  // One second at 100 ms allows about ten ticks. The upper limit leaves room for one more, and the
  // low minimum tolerates a busy machine yet still fails if the timer fires just once.
  const auto ticks = std::count(app.calls.begin(), app.calls.end(), "OnTimer");
  EXPECT_GE(ticks, 2) << "re-armed after each tick";
  EXPECT_LE(ticks, 11) << "not faster than the period";
  app.EndRun();
  std::filesystem::remove_all(dir);
}

}  // namespace
