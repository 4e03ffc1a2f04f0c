// Command-line switches.
#include "app/CommandLine.h"

#include <sys/stat.h>

#include <climits>

namespace {

// Position of the first argument equal to `name`, or -1.
int Find(const std::vector<std::string>& args, const char* name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string* ValueAfter(const std::vector<std::string>& args, const char* name) {
  const int at = Find(args, name);
  if (at < 0 || static_cast<size_t>(at) + 1 >= args.size()) return nullptr;
  return &args[static_cast<size_t>(at) + 1];
}

}  // namespace

int ParseMonitorIndex(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  line.delay = Find(args, "-d") >= 0;
  if (const std::string* value = ValueAfter(args, "-m")) line.monitor = ParseMonitorIndex(*value);
  if (const std::string* value = ValueAfter(args, "-f")) line.scene = *value;
  line.restore_companion = Find(args, "-l") >= 0;
  line.restore_editor = Find(args, "-e") >= 0;
  return line;
}

bool IsPreviewPath(const std::optional<std::string>& path) {
  if (!path || path->empty()) return false;
  struct stat info {};
  return ::stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i > 1) line += ' ';
    line += args[i];
  }
  return line;
}
