#include "host/desktop/OtherDesktopItems.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace desktop {

namespace {

std::string ConfigHome() {
  const char* config = g_getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = g_getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

bool Contains(const platform::Rect& r, const Point& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A key file of one monitor, freed with the object.
class KeyFile {
 public:
  KeyFile() : file_(g_key_file_new()) {}
  ~KeyFile() { g_key_file_free(file_); }
  KeyFile(const KeyFile&) = delete;
  KeyFile& operator=(const KeyFile&) = delete;
  bool Load(const std::string& path) {
    return g_key_file_load_from_file(file_, path.c_str(),
                                     static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS |
                                                                G_KEY_FILE_KEEP_TRANSLATIONS),
                                     nullptr) != 0;
  }
  bool Save(const std::string& path) {
    return g_key_file_save_to_file(file_, path.c_str(), nullptr) != 0;
  }
  GKeyFile* get() const { return file_; }

 private:
  GKeyFile* file_;
};

bool ReadInt(GKeyFile* file, const char* group, const char* key, int& out) {
  GError* error = nullptr;
  const gint value = g_key_file_get_integer(file, group, key, &error);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  out = value;
  return true;
}

}  // namespace

std::unique_ptr<OtherDesktopItems> OtherDesktopItems::For(const OtherDesktop& other) {
  if (Lower(other.wmClass) != "pcmanfm") return nullptr;
  std::string cmdline;
  if (other.pid > 0) {
    std::ifstream in("/proc/" + std::to_string(other.pid) + "/cmdline", std::ios::binary);
    cmdline.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return std::make_unique<OtherDesktopItems>(ProfileFromCommandLine(cmdline));
}

OtherDesktopItems::OtherDesktopItems(std::string profile) : profile_(std::move(profile)) {}

std::string OtherDesktopItems::ProfileFromCommandLine(const std::string& cmdline) {
  std::vector<std::string> args;
  std::string arg;
  std::istringstream in(cmdline);
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string profile;
    if (args[i] == "--profile" && i + 1 < args.size()) {
      profile = args[i + 1];
    } else if (args[i].rfind("--profile=", 0) == 0) {
      profile = args[i].substr(10);
    } else {
      continue;
    }
    // A profile is a folder name: nothing that leads out of pcmanfm's folder.
    if (profile.empty() || profile == "." || profile == ".." ||
        profile.find('/') != std::string::npos) {
      return "default";
    }
    return profile;
  }
  return "default";
}

bool OtherDesktopItems::CanHold(const std::string& name) {
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) {
    return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

std::string OtherDesktopItems::ItemsFile(int serverIndex) const {
  return ConfigHome() + "/pcmanfm/" + profile_ + "/desktop-items-" +
         std::to_string(serverIndex) + ".conf";
}

PositionMap OtherDesktopItems::Read(const std::vector<ServedMonitor>& monitors) const {
  PositionMap positions;
  for (const ServedMonitor& m : monitors) {
    KeyFile file;
    if (!file.Load(ItemsFile(m.serverIndex))) continue;
    gsize count = 0;
    gchar** groups = g_key_file_get_groups(file.get(), &count);
    for (gsize i = 0; i < count; ++i) {
      int x = 0, y = 0;
      if (!ReadInt(file.get(), groups[i], "x", x) || !ReadInt(file.get(), groups[i], "y", y)) {
        continue;  // the program's own settings ("*") and entries without a place
      }
      positions[groups[i]] = Point{m.rect.left + x, m.rect.top + y};
    }
    g_strfreev(groups);
  }
  return positions;
}

bool OtherDesktopItems::Write(const PositionMap& positions,
                              const std::vector<ServedMonitor>& monitors) const {
  bool ok = true;
  for (const ServedMonitor& m : monitors) {
    KeyFile file;
    bool changed = false;
    const std::string path = ItemsFile(m.serverIndex);
    const bool loaded = file.Load(path);
    if (!loaded && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
      ok = false;  // a file we cannot read is not replaced
      continue;
    }
    for (const auto& [name, p] : positions) {
      if (!Contains(m.rect, p) || !CanHold(name)) continue;
      g_key_file_set_integer(file.get(), name.c_str(), "x", p.x - m.rect.left);
      g_key_file_set_integer(file.get(), name.c_str(), "y", p.y - m.rect.top);
      changed = true;
    }
    if (!changed) continue;
    gchar* dir = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    if (!file.Save(path)) ok = false;
  }
  return ok;
}

void OtherDesktopItems::Rename(const std::string& from, const std::string& to,
                               const std::vector<ServedMonitor>& monitors) const {
  if (!CanHold(from) || !CanHold(to)) return;
  for (const ServedMonitor& m : monitors) {
    KeyFile file;
    const std::string path = ItemsFile(m.serverIndex);
    if (!file.Load(path)) continue;
    if (!g_key_file_has_group(file.get(), from.c_str()) ||
        g_key_file_has_group(file.get(), to.c_str())) {
      continue;
    }
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(file.get(), from.c_str(), &count, nullptr);
    for (gsize i = 0; keys != nullptr && i < count; ++i) {
      gchar* value = g_key_file_get_value(file.get(), from.c_str(), keys[i], nullptr);
      if (value != nullptr) g_key_file_set_value(file.get(), to.c_str(), keys[i], value);
      g_free(value);
    }
    g_strfreev(keys);
    g_key_file_remove_group(file.get(), from.c_str(), nullptr);
    file.Save(path);
  }
}

int OtherDesktopItems::IconSize() const {
  KeyFile file;
  int size = 0;
  if (file.Load(ConfigHome() + "/libfm/libfm.conf") &&
      ReadInt(file.get(), "ui", "big_icon_size", size) && size > 0) {
    return size;
  }
  return 48;
}

}  // namespace desktop
