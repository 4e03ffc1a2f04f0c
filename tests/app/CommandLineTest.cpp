// Command-line switches and the preview predicate.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

namespace {

// One table row: the arguments, then the fields expected from parsing them. The name becomes part
// of the test's name, so it must be unique and use just letters, digits and underscores.
struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  bool delay;
  int monitor;
  std::optional<std::string> scene;
  bool companion;
  bool editor;
};

class Switches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switches, ParseAsTheProgramReadsThem) {
  const SwitchCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.args);
  EXPECT_EQ(line.delay, c.delay);
  EXPECT_EQ(line.monitor, c.monitor);
  EXPECT_EQ(line.scene, c.scene);
  EXPECT_EQ(line.restore_companion, c.companion);
  EXPECT_EQ(line.restore_editor, c.editor);
}

// Without switches the result is no delay, monitor -1 and no scene. A trailing "-m" or "-f" has no
// value and keeps those defaults, while "abc" is a value and reads as 0. In "-f -m 3" the scene
// takes "-m", yet the monitor still becomes 3: using an argument as a value does not hide it from
// the search for other switches.
INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    ::testing::Values(
        SwitchCase{"none", {"glimvane"}, false, -1, std::nullopt, false, false},
        SwitchCase{"monitor", {"glimvane", "-m", "2"}, false, 2, std::nullopt, false, false},
        SwitchCase{"monitor_last", {"glimvane", "-m"}, false, -1, std::nullopt, false, false},
        SwitchCase{"monitor_text", {"glimvane", "-m", "abc"}, false, 0, std::nullopt, false,
                   false},
        SwitchCase{"monitor_digits_then_text", {"glimvane", "-m", "12ab"}, false, 12,
                   std::nullopt, false, false},
        SwitchCase{"monitor_negative", {"glimvane", "-m", "-3"}, false, -3, std::nullopt, false,
                   false},
        SwitchCase{"first_monitor_wins", {"glimvane", "-m", "1", "-m", "4"}, false, 1,
                   std::nullopt, false, false},
        SwitchCase{"case_matters", {"glimvane", "-M", "1", "-D", "-F", "x"}, false, -1,
                   std::nullopt, false, false},
        SwitchCase{"whole_argument", {"glimvane", "-m1", "-dd"}, false, -1, std::nullopt, false,
                   false},
        SwitchCase{"delay_twice", {"glimvane", "-d", "-m", "0", "-d"}, true, 0, std::nullopt,
                   false, false},
        SwitchCase{"scene", {"glimvane", "-f", "/tmp/a b.zeq", "-l"}, false, -1,
                   std::string("/tmp/a b.zeq"), true, false},
        SwitchCase{"scene_last", {"glimvane", "-f"}, false, -1, std::nullopt, false, false},
        SwitchCase{"both_restores", {"glimvane", "-e", "-l"}, false, -1, std::nullopt, true,
                   true},
        SwitchCase{"value_may_be_a_switch", {"glimvane", "-f", "-m", "3"}, false, 3,
                   std::string("-m"), false, false},
        SwitchCase{"program_path_counts", {"-d"}, true, -1, std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Out-of-range numbers stop at the limits of int instead of wrapping. Leading blanks and a plus
// sign are accepted. Empty text gives 0, unlike a missing "-m", which leaves -1.
TEST(CommandLine, MonitorIndexIsClampedToInt) {
  EXPECT_EQ(ParseMonitorIndex("99999999999"), INT_MAX);
  EXPECT_EQ(ParseMonitorIndex("-99999999999"), INT_MIN);
  EXPECT_EQ(ParseMonitorIndex("  +7"), 7);
  EXPECT_EQ(ParseMonitorIndex(""), 0);
}

TEST(CommandLine, PreviewOnlyForAnExistingRegularFile) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("glimvane-cl-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "scene.zeq").string();
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // checked.
  std::ofstream(file) << "x";
  EXPECT_TRUE(IsPreviewPath(file));
  EXPECT_FALSE(IsPreviewPath(dir.string())) << "a directory is not a scene";
  EXPECT_FALSE(IsPreviewPath((dir / "missing.zeq").string()));
  EXPECT_FALSE(IsPreviewPath(std::string()));
  EXPECT_FALSE(IsPreviewPath(std::nullopt));
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, JoinedArgumentsLeaveOutTheProgram) {
  // The first element is dropped whatever it holds, and a space inside an argument is kept without
  // quotes.
  EXPECT_EQ(JoinArguments({"/usr/bin/glimvane", "-m", "0", "-f", "a b"}), "-m 0 -f a b");
  EXPECT_EQ(JoinArguments({"/usr/bin/glimvane"}), "");
}

}  // namespace
