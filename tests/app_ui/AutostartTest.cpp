// The autostart migration in a private autostart folder and the companion programs started
// through stand-ins that record their arguments and working folder.
#include "app/Autostart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder of its own and checks the autostart and companion-program
// functions by what they leave on disk. The autostart tests plant desktop files, call the
// migration, then compare the folder's names and contents. The companion tests plant shell
// scripts, start them and wait for the record that each script writes from its own process. Both
// suites are aliases of this one fixture, which empties the folder before a test and deletes it
// afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("glimvane-autostart-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run leaves its folder behind and process ids are reused, so clear any leftovers
    // first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so sort before comparing with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

using AutostartTest = TempFolder;

// The old entry's content is not carried over: Exec names the program passed in, quoted because of
// its space, and monitor 1 appears in the file name, in Name and after -m.
TEST_F(AutostartTest, OldEntryBecomesTheMonitorsEntry) {
  std::ofstream(dir_ / "Glimvane.desktop") << "[Desktop Entry]\nExec=/old/glimvane\n";
  ASSERT_TRUE(MigrateAutostartEntry(dir_.string(), "/opt/glim vane/glimvane", 1));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"Glimvane 1.desktop"});
  EXPECT_EQ(Read(dir_ / "Glimvane 1.desktop"),
            "[Desktop Entry]\nType=Application\nName=Glimvane 1\n"
            "Exec=\"/opt/glim vane/glimvane\" -d -m 1\nTerminal=false\n");
}

TEST_F(AutostartTest, NoOldEntryLeavesTheFolderUntouched) {
  std::ofstream(dir_ / "Glimvane 0.desktop") << "mine";
  std::ofstream(dir_ / "other.desktop") << "theirs";
  EXPECT_FALSE(MigrateAutostartEntry(dir_.string(), "/usr/bin/glimvane", 0));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"Glimvane 0.desktop", "other.desktop"}));
  EXPECT_EQ(Read(dir_ / "Glimvane 0.desktop"), "mine");
  // A folder that does not exist is no error either.
  EXPECT_FALSE(MigrateAutostartEntry((dir_ / "missing").string(), "/usr/bin/glimvane", 0));
}

TEST_F(AutostartTest, NewEntryThatCannotBeWrittenKeepsTheOldEntry) {
  std::ofstream(dir_ / "Glimvane.desktop") << "old";
  // A directory under the new entry's name makes opening it as a file fail even for root, whom
  // permission bits would not stop.
  fs::create_directories(dir_ / "Glimvane 2.desktop");  // in the way of the new file
  EXPECT_FALSE(MigrateAutostartEntry(dir_.string(), "/usr/bin/glimvane", 2));
  EXPECT_EQ(Read(dir_ / "Glimvane.desktop"), "old");
}

TEST_F(AutostartTest, UpdateAutostartUsesTheUsersConfigFolderOnlyForAMonitorInstance) {
  const fs::path autostart = dir_ / "autostart";
  fs::create_directories(autostart);
  // Changes the whole process's environment, so it is unset again below, before the check that the
  // folder falls back to .config under HOME.
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  std::ofstream(autostart / "Glimvane.desktop") << "old";
  UpdateAutostart(true, 0);  // preview
  UpdateAutostart(false, -1);  // all monitors
  EXPECT_EQ(Names(autostart), std::vector<std::string>{"Glimvane.desktop"});
  UpdateAutostart(false, 3);
  EXPECT_EQ(Names(autostart), std::vector<std::string>{"Glimvane 3.desktop"});
  EXPECT_NE(Read(autostart / "Glimvane 3.desktop").find("Exec=\"" + ModulePath() + "\" -d -m 3\n"),
            std::string::npos);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(AutostartFolder(), std::string(getenv("HOME")) + "/.config/autostart");
}

// Two layers of escaping add up. Inside the quotes a double quote, dollar sign or backtick gets a
// backslash, and the desktop file's own string rule then doubles that backslash, so $x ends up
// with two in front. A literal backslash becomes two, then four. A percent sign is doubled because
// a single one starts a field code. A line break cannot be expressed, and the result is empty.
TEST(DesktopEntryExec, QuotesAndEscapes) {
  struct Case {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/usr/bin/glimvane", "\"/usr/bin/glimvane\" -d"},
      {"/a b/glimvane", "\"/a b/glimvane\" -d"},
      {"/a\"b/$x`y`", "\"/a\\\\\"b/\\\\$x\\\\`y\\\\`\" -d"},
      {"/back\\slash", "\"/back\\\\\\\\slash\" -d"},
      {"/100%/glimvane", "\"/100%%/glimvane\" -d"},
      {"/line\nbreak", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopEntryExec(c.program, {"-d"}), c.exec) << c.program;
}

using SiblingTest = TempFolder;

// A stand-in companion program: writes its working folder and arguments, one a line.
void WriteStandIn(const fs::path& path, const fs::path& record) {
  // The script writes to a .tmp name and renames it when finished, so a reader polling for the
  // record never sees it half written. The single quotes keep paths with spaces whole.
  std::ofstream(path) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '"
                      << record.string() << ".tmp' && mv '" << record.string() << ".tmp' '"
                      << record.string() << "'\n";
  fs::permissions(path, fs::perms::owner_all);
}

// Polls for up to 5 seconds (500 times 10 ms). If the file never appears, the open fails and the
// result is an empty string, which the caller's comparison reports.
std::string WaitForFile(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SiblingTest, StartsTheProgramBesideUsWithItsArgumentsAndFolder) {
  int argc = 1;
  char name[] = "app_ui_tests";
  // QCoreApplication keeps references to argc and argv, so both must outlive it.
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const fs::path folder = dir_ / "with space";
  fs::create_directories(folder);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    const char* recorded;
  } cases[] = {
      {kSettingsProgram, {"-s", "-m", "-1"}, "[-s]\n[-m]\n[-1]\n"},
      {kSettingsProgram, {}, ""},
      {kEditorProgram, {}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new record name for each case, so the wait cannot be satisfied by the file of an earlier
    // case.
    const fs::path record = dir_ / ("record" + std::to_string(n++));
    WriteStandIn(folder / c.program, record);
    ASSERT_TRUE(StartSibling(folder.string(), c.program, c.arguments));
    // The first line is the script's working folder, which must be the program's own folder. The
    // brackets around each argument show that none was split or joined; with no arguments the
    // folder line stands alone.
    EXPECT_EQ(WaitForFile(record), folder.string() + "\n" + c.recorded) << c.program;
  }
}

TEST_F(SiblingTest, MissingOrNotExecutableProgramIsReportedNotStarted) {
  EXPECT_FALSE(StartSibling(dir_.string(), kSettingsProgram, {}));
  std::ofstream(dir_ / kEditorProgram) << "#!/bin/sh\n";
  // The file exists but has no execute bit, so a check for existence alone would not be enough to
  // refuse it.
  fs::permissions(dir_ / kEditorProgram, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(StartSibling(dir_.string(), kEditorProgram, {}));
  EXPECT_FALSE(StartSibling("", kEditorProgram, {}));
}

}  // namespace
