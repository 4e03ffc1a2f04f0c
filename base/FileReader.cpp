// FileReader (see FileReader.h).
#include "base/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "base/ByteReader.h"

namespace base {

bool FileReader::Open(const std::filesystem::path& path) {
  Close();
  // Non-blocking open, so that a FIFO cannot stall us before we see it is not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  size_ = static_cast<uint64_t>(st.st_size);
  pos_ = 0;
  return true;
}

void FileReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
  pos_ = 0;
}

void FileReader::ReadBytes(void* out, size_t n, const char* what) {
  if (file_ == nullptr) Fail(what, "no file open");
  if (n > Remaining())
    Fail(what, "truncated: needs " + std::to_string(n) + " bytes, " +
                   std::to_string(Remaining()) + " left");
  if (n == 0) return;
  const size_t got = std::fread(out, 1, n, file_);
  if (got != n) {
    pos_ += got;
    Fail(what, "the file ended early (changed while being read)");
  }
  pos_ += n;
}

void FileReader::Skip(uint64_t n, const char* what) {
  if (n > Remaining())
    Fail(what, "truncated: needs " + std::to_string(n) + " bytes, " +
                   std::to_string(Remaining()) + " left");
  if (std::fseek(file_, static_cast<long>(n), SEEK_CUR) != 0) Fail(what, "seek failed");
  pos_ += n;
}

uint8_t FileReader::U8(const char* what) {
  uint8_t b;
  ReadBytes(&b, 1, what);
  return b;
}

uint16_t FileReader::U16(const char* what) {
  uint8_t b[2];
  ReadBytes(b, 2, what);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t FileReader::U32(const char* what) {
  uint8_t b[4];
  ReadBytes(b, 4, what);
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

uint64_t FileReader::U64(const char* what) {
  const uint64_t lo = U32(what);
  const uint64_t hi = U32(what);
  return lo | (hi << 32);
}

float FileReader::F32(const char* what) {
  const uint32_t bits = U32(what);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

uint32_t FileReader::Count(size_t min_element_bytes, const char* what) {
  const uint64_t at = Offset();
  const int32_t n = I32(what);
  return CheckedCount(n, min_element_bytes, Remaining(), at, what);
}

void FileReader::Fail(const std::string& what, const std::string& why) const {
  throw VQ_Error::BadData(what, pos_, why);
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, uint64_t max_bytes) {
  FileReader f;
  if (!f.Open(path) || f.Size() > max_bytes) return false;
  std::string bytes(static_cast<size_t>(f.Size()), '\0');
  try {
    f.ReadBytes(bytes.data(), bytes.size(), "file");
  } catch (const VQ_Error&) {
    return false;
  }
  out = std::move(bytes);
  return true;
}

}  // namespace base
