// Whole-file reads restricted to regular files below a size cap.
#include "platform/resources/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::optional<std::vector<std::byte>> Refuse(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::byte>> ReadRegularFile(const std::filesystem::path& file,
                                                      uint64_t maxBytes, std::string* why) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) return Refuse(why, std::string("cannot open: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    return Refuse(why, std::string("cannot examine: ") + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) return Refuse(why, "not a regular file");
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > maxBytes) {
    return Refuse(why, "file of " + std::to_string(size) + " bytes is above the limit of " +
                           std::to_string(maxBytes));
  }
  std::vector<std::byte> bytes(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refuse(why, std::string("read failed: ") + std::strerror(errno));
    if (n == 0) break;  // the file shrank while being read
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace platform
