// The autostart entry and the companion programs.
#include "app/Autostart.h"

#include <unistd.h>

#include <QByteArray>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>

#include "app/Log.h"

namespace {

constexpr const char* kOldEntry = "Glimvane.desktop";

// Inside the double quotes of an Exec value, `"`, `` ` ``, `$` and `\` take a backslash.
std::string QuoteArgument(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool NeedsQuotes(const std::string& text) {
  if (text.empty()) return true;
  for (char c : text) {
    if (std::string_view(" \t\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string DesktopEntryExec(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::string exec = QuoteArgument(program);
  for (const std::string& argument : arguments) {
    exec += ' ';
    exec += NeedsQuotes(argument) ? QuoteArgument(argument) : argument;
  }
  if (exec.find_first_of("\n\r") != std::string::npos) return {};
  // The value itself: backslashes double, and '%' starts a field code unless doubled.
  std::string value;
  for (char c : exec) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value.push_back(c);
  }
  return value;
}

std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/autostart";
}

bool MigrateAutostartEntry(const std::string& folder, const std::string& program,
                           int monitor_index) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path old_entry = fs::path(folder) / kOldEntry;
  if (!fs::exists(fs::symlink_status(old_entry, error))) return false;
  const std::string name = "Glimvane " + std::to_string(monitor_index);
  const std::string exec =
      DesktopEntryExec(program, {"-d", "-m", std::to_string(monitor_index)});
  if (exec.empty()) return false;
  const std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
                           "\nTerminal=false\n";
  QSaveFile file(QString::fromStdString((fs::path(folder) / (name + ".desktop")).string()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.data(), static_cast<qint64>(text.size()));
  if (!file.commit()) return false;
  fs::remove(old_entry, error);
  return true;
}

void UpdateAutostart(bool preview, int monitor_index) {
  if (preview || monitor_index < 0) return;
  MigrateAutostartEntry(AutostartFolder(), ModulePath(), monitor_index);
}

std::string ModulePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string ModuleDirectory() {
  const std::string path = ModulePath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool StartSibling(const std::string& directory, const std::string& name,
                  const std::vector<std::string>& arguments) {
  const std::string program = directory + "/" + name;
  if (directory.empty() || ::access(program.c_str(), X_OK) != 0) {
    GetLogStream().Trace("StartSibling", "not found", program);
    return false;
  }
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  if (!QProcess::startDetached(QString::fromStdString(program), list,
                               QString::fromStdString(directory))) {
    GetLogStream().Trace("StartSibling", "not started", program);
    return false;
  }
  return true;
}
