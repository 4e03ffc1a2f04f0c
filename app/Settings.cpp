// The settings store over the settings file.
#include "app/Settings.h"

#include <cstdio>
#include <random>
#include <utility>

#include "platform/settings/SettingsFile.h"

namespace {

struct ValueInfo {
  const char* name;
  uint32_t default_value;
};

// Indexed by RegKeyId, so the rows must stay in the enum's order; a row out of place makes one
// setting read and write under another's name. ReadString ignores the default, so a missing string
// is empty, not "0".
constexpr ValueInfo kValues[RK_Count] = {
    {"SleepTime", 1},       {"PicPos", 2},    {"SoundVolume", 100},
    {"Mute", 1},            {"playtime", 60}, {"next_wp_time", 0},
    {"RndOrder", 0},        {"\"Icon smoothing\"", 0},
    {"OldIcnRnd", 0},       {"wallpaper", 0}, {"last_wallpaper", 0},
    {"Lang", 0},
};

// The same four ids as DWORD_KEY::kBoolean; a new boolean value has to be added in both places.
bool IsBoolean(RegKeyId id) {
  return id == RK_Mute || id == RK_RndOrder || id == RK_IconSmoothing || id == RK_OldIcnRnd;
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// A 32-bit unsigned number in decimal or 0x hex, or true/false; nothing for anything else
// (negative numbers included).
std::optional<uint32_t> ParseDword(const std::string& raw) {
  const std::string text = Trim(raw);
  if (text == "true" || text == "TRUE" || text == "True") return 1u;
  if (text == "false" || text == "FALSE" || text == "False") return 0u;
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  size_t i = 0;
  int base = 10;
  // More than two characters are needed, so a bare "0x" is taken as decimal and fails at the x.
  // "0x1F" gives 1 * 16 + 15 = 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checked after each digit, so value is below 2^32 before the next multiplication and the
    // 64-bit arithmetic cannot wrap, however long the text. "4294967296" yields nothing rather
    // than 0.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

const char* RegValueName(RegKeyId id) { return kValues[id].name; }

SettingsStore& SettingsStore::Instance() {
  static SettingsStore store;
  return store;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::UseFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  path_ = path;
  file_.reset();
  for (auto& v : dwords_) v.reset();
  for (auto& v : strings_) v.reset();
}

const std::string& SettingsStore::FilePath() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  File();
  return path_;
}

// Opens the file on first use. It takes no lock itself, so callers must hold mutex_.
platform::SettingsFile& SettingsStore::File() {
  if (!file_) {
    if (path_.empty()) path_ = platform::SettingsFile::DefaultPath();
    file_ = std::make_unique<platform::SettingsFile>(path_);
  }
  return *file_;
}

void SettingsStore::SetKey(const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  key_ = key;
}

// Strips the root, turns backslashes into slashes and drops trailing ones:
// "Software\Tessavo\Glimvane\Monitor0\" becomes "Monitor0". A key outside the root keeps its whole
// path.
std::string SettingsStore::GroupOfKey(const std::string& key) {
  std::string rest = key;
  const std::string root = kRootKey;
  if (rest.compare(0, root.size(), root) == 0) {
    rest = rest.substr(root.size());
  } else if (rest + "\\" == root) {
    rest.clear();
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  return rest;
}

std::string SettingsStore::KeyForMonitor(int index) {
  if (index < 0) return kRootKey;
  return std::string(kRootKey) + "Monitor" + std::to_string(index) + "\\";
}

// The language is one setting for all monitors, so it belongs to the top level whatever the key.
std::string SettingsStore::GroupFor(RegKeyId id) const {
  return id == RK_Lang ? std::string() : GroupOfKey(key_);
}

uint32_t SettingsStore::ReadDword(RegKeyId id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto text = File().Read(GroupFor(id), kValues[id].name);
  uint32_t value = kValues[id].default_value;
  if (text) {
    if (auto parsed = ParseDword(*text)) value = *parsed;
  }
  // Only 0 to 5 give a frame period; anything else is the default.
  if (id == RK_SleepTime && value > 5) value = kValues[id].default_value;
  if (IsBoolean(id)) value = value != 0 ? 1 : 0;
  return value;
}

std::string SettingsStore::ReadString(RegKeyId id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return File().Read(GroupFor(id), kValues[id].name).value_or(std::string());
}

uint32_t SettingsStore::CachedDword(RegKeyId id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // ReadDword locks again on the same thread, which is why mutex_ is recursive.
  if (!dwords_[id]) dwords_[id] = ReadDword(id);
  return *dwords_[id];
}

std::string SettingsStore::CachedString(RegKeyId id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!strings_[id]) strings_[id] = ReadString(id);
  return *strings_[id];
}

bool SettingsStore::RefreshDword(RegKeyId id) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A first refresh has nothing to compare with, so the value is cached before Reload; done
  // afterwards, a change picked up by this reload would go unreported.
  if (!dwords_[id]) dwords_[id] = ReadDword(id);
  File().Reload();
  const uint32_t now = ReadDword(id);
  if (now == *dwords_[id]) return false;
  dwords_[id] = now;
  return true;
}

void SettingsStore::SetDword(RegKeyId id, uint32_t value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Normalised before caching: a Mute of 7 kept as 7 would differ from the 1 that ReadDword
  // returns and show up as a change in RefreshDword.
  if (IsBoolean(id)) value = value != 0 ? 1 : 0;
  dwords_[id] = value;
  File().Write(GroupFor(id), kValues[id].name, std::to_string(value));
}

void SettingsStore::SetString(RegKeyId id, const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  strings_[id] = value;
  File().Write(GroupFor(id), kValues[id].name, value);
}

void SettingsStore::ReadPlayList(std::vector<std::string>& playlist) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string group = GroupOfKey(key_);
  group += group.empty() ? "PlayList" : "/PlayList";
  const size_t count = File().CountValues(group);
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "File%03zu", i);
    playlist.push_back(File().Read(group, name).value_or(std::string()));
  }
}

int64_t NextWallpaperTime() {
  return static_cast<int64_t>(DWORD_KEY<RK_next_wp_time>().Get());
}

int FramePeriodMs(uint32_t sleep_time) {
  // Keeps the divisor from reaching 0, which 6 would give. The results run from 1000 / 60 = 16 ms
  // for 0, over 20 ms for 1, to 100 ms for 5.
  if (sleep_time > 5) sleep_time = 1;
  return 1000 / (60 - 10 * static_cast<int>(sleep_time));
}

int FramePeriodMs() { return FramePeriodMs(DWORD_KEY<RK_SleepTime>().Get()); }

// The seed is fixed and the C++ standard defines the output of std::mt19937, so lists of equal
// length are permuted alike in every run. std::shuffle would not ensure this, as its draws are
// left to the library.
void ShufflePlaylist(std::vector<std::string>& playlist) {
  const size_t n = playlist.size();
  if (n < 2) return;
  std::mt19937 engine(10);
  constexpr uint32_t kMax = 4294967295u;
  for (size_t k = 1; k < n; ++k) {
    const auto m = static_cast<uint32_t>(k + 1);
    uint32_t r;
    // Draws again when r falls in an incomplete last block of m values, which would favour small
    // remainders. For m = 3 only r = 4294967295 is rejected; for m = 2 the blocks fit exactly and
    // every r passes.
    do {
      r = static_cast<uint32_t>(engine());
    } while (!(r / m < kMax / m || kMax % m == m - 1));
    std::swap(playlist[k], playlist[r % m]);
  }
}
