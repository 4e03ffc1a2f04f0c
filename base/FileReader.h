// The checked byte source over a file: the same reads and the same failures as ByteReader,
// taken from a buffered file instead of a memory block. Only regular files are opened (a FIFO
// or device named by a scene would block or never end); the size is taken at open, so every
// count and length is checked against the bytes left before anything is allocated for it. A
// read past the end throws VQ_Error naming what was read and the offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/VQ_Error.h"

namespace base {

class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() { Close(); }

  // Opens a regular file for reading as raw bytes. False (nothing open) when the path does
  // not name a readable regular file.
  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const noexcept { return file_ != nullptr; }

  uint64_t Size() const noexcept { return size_; }
  uint64_t Remaining() const noexcept { return size_ - pos_; }
  uint64_t Offset() const noexcept { return pos_; }

  void ReadBytes(void* out, size_t n, const char* what);
  void Skip(uint64_t n, const char* what);
  uint8_t U8(const char* what);
  uint16_t U16(const char* what);
  uint32_t U32(const char* what);
  uint64_t U64(const char* what);
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
  float F32(const char* what);

  // As ByteReader::Count: negative counts and counts that cannot fit are rejected.
  uint32_t Count(size_t min_element_bytes, const char* what);

  [[noreturn]] void Fail(const std::string& what, const std::string& why) const;

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
};

// Reads a whole regular file into `out`. False, with `out` unchanged, when it cannot be opened
// or read, or is larger than `max_bytes`.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out,
                   uint64_t max_bytes = uint64_t{1} << 31);

}  // namespace base
