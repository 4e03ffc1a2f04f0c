// The private folder for sound files, and the preparation of a scene's audio files.
#include "platform/audio/TempAudioFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/audio/AudioLog.h"

namespace platform::audio {
namespace {

// A folder we may write into: a real directory (not a link), ours, closed to everyone else.
bool IsPrivateDir(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

int OpenDir(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool WriteAll(int fd, std::span<const std::byte> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TempAudioFolder& TempAudioFolder::Instance() {
  static TempAudioFolder* folder = [] {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return new TempAudioFolder(runtime, true);
    const char* tmp = std::getenv("TMPDIR");
    return new TempAudioFolder(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", false);
  }();
  return *folder;
}

TempAudioFolder::TempAudioFolder(const std::string& parent, bool underRuntimeDir) {
  std::string path = parent + (underRuntimeDir ? "/glimvane-sound"
                                               : "/glimvane-sound-" + std::to_string(geteuid()));
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
    const int fd = OpenDir(path);
    if (fd >= 0 && IsPrivateDir(fd)) {
      path_ = path;
      dirFd_ = fd;
      return;
    }
    if (fd >= 0) close(fd);
  }
  // The usual folder is someone else's, or not a folder: a fresh one of our own.
  std::string pattern = parent + "/glimvane-sound-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) {
    const int fd = OpenDir(pattern);
    if (fd >= 0 && IsPrivateDir(fd)) {
      path_ = pattern;
      dirFd_ = fd;
      return;
    }
    if (fd >= 0) close(fd);
  }
  AudioLog("no private folder for sound files under " + parent + ": " + std::strerror(errno));
}

TempAudioFolder::~TempAudioFolder() {
  if (dirFd_ >= 0) close(dirFd_);
}

std::string TempAudioFolder::SafeBaseName(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  const std::string_view base = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (base.empty() || base == "." || base == ".." || base.size() > 200 ||
      base.find('\0') != std::string_view::npos) {
    return {};
  }
  return std::string(base);
}

std::string TempAudioFolder::Write(std::string_view name, std::span<const std::byte> bytes) {
  const std::string base = SafeBaseName(name);
  if (base.empty()) {
    AudioLog("refused sound file name \"" + std::string(name) + "\"");
    return {};
  }
  std::lock_guard lock(mutex_);
  if (dirFd_ < 0) return {};
  // Written beside its final name, then renamed over it.
  std::string temp;
  int fd = -1;
  std::random_device random;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = ".part-" + std::to_string(++serial_) + "-" + std::to_string(random());
    fd = openat(dirFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    AudioLog("cannot write sound file " + base + ": " + std::strerror(errno));
    return {};
  }
  const bool ok = WriteAll(fd, bytes);
  const bool closed = close(fd) == 0;
  if (!ok || !closed || renameat(dirFd_, temp.c_str(), dirFd_, base.c_str()) != 0) {
    AudioLog("cannot write sound file " + base + ": " + std::strerror(errno));
    unlinkat(dirFd_, temp.c_str(), 0);
    return {};
  }
  written_.insert(base);
  return path_ + "/" + base;
}

bool TempAudioFolder::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (dirFd_ < 0 || path.size() <= path_.size() + 1 || path.compare(0, path_.size(), path_) != 0 ||
      path[path_.size()] != '/') {
    return false;
  }
  const std::string base = path.substr(path_.size() + 1);
  if (written_.count(base) == 0) return false;
  written_.erase(base);
  return unlinkat(dirFd_, base.c_str(), 0) == 0;
}

void PrepareAudioFile(std::string& name, std::vector<std::byte>& bytes, TempAudioFolder& folder) {
  if (bytes.empty()) return;
  struct stat st;
  if (!name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    std::vector<std::byte>().swap(bytes);  // the file on disk is played
    return;
  }
  const std::string written = folder.Write(name, bytes);
  if (written.empty()) return;
  name = written;
  std::vector<std::byte>().swap(bytes);
}

}  // namespace platform::audio
