// The private folder for sound files taken out of scenes. The music stream plays files, so a
// scene's embedded audio is written to disk first, under the file name the scene gives it. Those
// names come from downloaded files: only the last part of a name is used (split at '/' and at
// '\'), "", "." and ".." are refused, and files are written only inside this folder, which is
// ours alone (mode 0700, owned by us, not a symbolic link). Files are replaced atomically, so
// another instance playing the previous copy keeps hearing it; a later scene naming the same
// file finds it again. Only files this process wrote are ever deleted.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {

class TempAudioFolder {
 public:
  // The process's folder: "glimvane-sound" under $XDG_RUNTIME_DIR, else "glimvane-sound-<uid>"
  // under $TMPDIR or /tmp; a fresh "glimvane-sound-XXXXXX" there when the usual one is not ours.
  static TempAudioFolder& Instance();

  // A folder inside `parent` (tests); the same rules as above.
  explicit TempAudioFolder(const std::string& parent, bool underRuntimeDir = false);
  ~TempAudioFolder();
  TempAudioFolder(const TempAudioFolder&) = delete;
  TempAudioFolder& operator=(const TempAudioFolder&) = delete;

  // The folder's path; empty when none could be made (nothing is written then).
  const std::string& Path() const { return path_; }

  // The last part of a scene-given name, or empty when it is refused.
  static std::string SafeBaseName(std::string_view name);

  // Writes `bytes` as the file named after `name`'s last part, replacing one there. Returns its
  // full path, or empty (logged) when the name is refused or the write fails. Thread-safe.
  std::string Write(std::string_view name, std::span<const std::byte> bytes);

  // Deletes a file that this process wrote here; false for any other path. Thread-safe.
  bool Remove(const std::string& path);

 private:
  std::string path_;
  int dirFd_ = -1;
  std::mutex mutex_;
  std::set<std::string> written_;  // base names this process wrote
  unsigned serial_ = 0;
};

// Gets a scene's audio file ready for the music stream. `name` is the file the sound came from
// (UTF-8), `bytes` its embedded copy. Nothing happens without bytes. When a file exists at
// `name`, the bytes are dropped and that file is played. Otherwise the bytes are written to the
// folder and `name` becomes the written file's path, the bytes being dropped; when the name is
// refused or the write fails, both stay as they were (logged).
void PrepareAudioFile(std::string& name, std::vector<std::byte>& bytes, TempAudioFolder& folder);

}  // namespace platform::audio
