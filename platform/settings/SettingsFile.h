// The program's settings file: named values in groups ("" is the top level, "Monitor0",
// "Monitor0/PlayList"), all stored as text. QSettings keeps the file; its INI form is ours
// (IniFormat.h), so that a file written by hand reads back exactly. Used on the UI thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace platform {

class SettingsFile {
 public:
  // The user's file: $XDG_CONFIG_HOME/Tessavo/Glimvane.ini (else ~/.config/Tessavo/...).
  static std::string DefaultPath();

  explicit SettingsFile(const std::string& path);
  ~SettingsFile();
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  const std::string& Path() const { return path_; }
  // The value's text, or nothing when the value is not in the file.
  std::optional<std::string> Read(std::string_view group, std::string_view name) const;
  // Stores the value and writes the file at once. False when the file could not be written
  // (the value then lives in memory only).
  bool Write(std::string_view group, std::string_view name, std::string_view value);
  // The number of values directly in `group` (subgroups not counted).
  size_t CountValues(std::string_view group) const;
  // Picks up changes made to the file by others since it was last read.
  void Reload();

 private:
  std::string path_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace platform
