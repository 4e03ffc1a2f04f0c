// The instance's identity from its command line: which monitor it serves, whether it
// previews one scene, and what it does on the way in and out.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool delay = false;                // "-d": wait 5 s first (the autostart entry passes it)
  int monitor = -1;                  // "-m N"; negative: every monitor together
  std::optional<std::string> scene;  // "-f PATH": the scene to preview
  bool restore_companion = false;    // "-l": activate the companion program's window at exit
  bool restore_editor = false;       // "-e": the scene editor's (only without "-l")
};

// Each switch is compared exactly with every argument, args[0] (the program path) included;
// the first occurrence counts. A switch that takes a value and is the last argument has none.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// A signed decimal number after optional blanks and sign, up to the first other character
// ("12ab" is 12, "ab" is 0); clamped to the int range.
int ParseMonitorIndex(const std::string& text);

// The one test for "this path is a scene to preview": it names an existing regular file (a
// directory, a missing path or no path at all is not a preview).
bool IsPreviewPath(const std::optional<std::string>& path);

// The command line after the program path, arguments joined by blanks.
std::string JoinArguments(const std::vector<std::string>& args);
