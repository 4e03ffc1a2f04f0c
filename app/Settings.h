// The settings store: every value an instance reads from its settings file, cached for the
// run, with the change checks message 1028 runs and the few setters the program uses. The
// settings key names the group: "Software\Tessavo\Glimvane\" is the file's top level,
// "Software\Tessavo\Glimvane\Monitor0\" the group [Monitor0]; the playlist is the subgroup
// "PlayList" of the key's group. Values are text in the file; numbers are decimal (or 0x hex).
// UI thread; every access is nonetheless guarded, so a loader thread may read a value.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SettingsFile;
}

enum RegKeyId {
  RK_SleepTime,
  RK_PicPos,
  RK_SoundVolume,
  RK_Mute,
  RK_playtime,
  RK_next_wp_time,
  RK_RndOrder,
  RK_IconSmoothing,
  RK_OldIcnRnd,
  RK_wallpaper,
  RK_last_wallpaper,
  RK_Lang,
  RK_Count
};

// The value name in the file (the icon smoothing value's name includes its two quotes).
const char* RegValueName(RegKeyId id);

class SettingsStore {
 public:
  static constexpr const char* kRootKey = "Software\\Tessavo\\Glimvane\\";

  // The program's store.
  static SettingsStore& Instance();

  SettingsStore();
  ~SettingsStore();

  // Which file the store reads; the user's file when never called. Clears the caches.
  void UseFile(const std::string& path);
  const std::string& FilePath();

  // The settings key, e.g. "Software\Tessavo\Glimvane\Monitor0\".
  void SetKey(const std::string& key);
  const std::string& Key() const { return key_; }
  // The file group a key names: "" for the root key, "Monitor0" for its Monitor0 subkey.
  static std::string GroupOfKey(const std::string& key);
  // The key for a monitor index (negative: all monitors, the root key).
  static std::string KeyForMonitor(int index);

  // What the file holds now (the default when the value is missing or unreadable).
  uint32_t ReadDword(RegKeyId id);
  std::string ReadString(RegKeyId id);

  // Cached access: the first use reads the file.
  uint32_t CachedDword(RegKeyId id);
  std::string CachedString(RegKeyId id);
  // Re-reads the file (others may have changed it); true when the value differs from the
  // cache, which then holds the new value.
  bool RefreshDword(RegKeyId id);
  // Cache and file; a file that cannot be written leaves only the cache changed.
  void SetDword(RegKeyId id, uint32_t value);
  void SetString(RegKeyId id, const std::string& value);

  // Appends "File000", "File001", ... of the PlayList subgroup, as many as the subgroup has
  // values (an entry that is missing is appended empty).
  void ReadPlayList(std::vector<std::string>& playlist);

 private:
  platform::SettingsFile& File();
  std::string GroupFor(RegKeyId id) const;

  std::recursive_mutex mutex_;
  std::string path_;
  std::unique_ptr<platform::SettingsFile> file_;
  std::string key_ = kRootKey;
  std::optional<uint32_t> dwords_[RK_Count];
  std::optional<std::string> strings_[RK_Count];
};

// Typed accessor families over the program's store. Boolean values read as value != 0 and are
// stored as 0 or 1.
template <RegKeyId Id>
struct DWORD_KEY {
  static constexpr bool kBoolean = Id == RK_Mute || Id == RK_RndOrder ||
                                   Id == RK_IconSmoothing || Id == RK_OldIcnRnd;
  using Value = std::conditional_t<kBoolean, bool, uint32_t>;

  Value Read() const { return static_cast<Value>(SettingsStore::Instance().ReadDword(Id)); }
  Value Get() const { return static_cast<Value>(SettingsStore::Instance().CachedDword(Id)); }
  bool Refresh() const { return SettingsStore::Instance().RefreshDword(Id); }
  void Set(Value value) const {
    SettingsStore::Instance().SetDword(Id, static_cast<uint32_t>(value));
  }
};

template <RegKeyId Id>
struct STR_KEY {
  std::string Get() const { return SettingsStore::Instance().CachedString(Id); }
  std::string Copy() const { return Get(); }
  void Set(const std::string& value) const { SettingsStore::Instance().SetString(Id, value); }
};

// The next switch time in seconds since 1970. The file keeps its low 32 bits; they are read
// as unsigned, so times after January 2038 stay in the future.
int64_t NextWallpaperTime();

// The frame period in milliseconds for a "SleepTime" of 0 to 5 (others read as 1).
int FramePeriodMs(uint32_t sleep_time);
int FramePeriodMs();

// Draws the playlist's fixed order: a 32-bit Mersenne twister seeded with 10 and, for k = 1
// to n - 1, one index below k + 1 by rejection, swapped with entry k.
void ShufflePlaylist(std::vector<std::string>& playlist);
