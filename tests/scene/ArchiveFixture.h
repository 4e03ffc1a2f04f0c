// Test support: reading byte fixtures through the real reading archive, from a memory block or
// from a temporary file, and catching the error text.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "scene/io/ResourceBuffer.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;

enum class Source { Memory, File };

inline const char* SourceName(Source s) { return s == Source::Memory ? "memory" : "file"; }
inline void PrintTo(Source s, std::ostream* os) { *os << SourceName(s); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// UTF-16LE units of an ASCII text, without any prefix.
inline Bytes Units(const std::string& ascii) {
  Bytes out;
  for (char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

// Owns the buffer, the archive and a temporary file for one read.
class Reader {
 public:
  Reader(Source source, const Bytes& bytes) : bytes_(bytes) {
    if (source == Source::Memory) {
      buffer_.SetMemory(bytes_.data(), bytes_.size());
    } else {
      path_ = std::filesystem::temp_directory_path() /
              ("glimvane_fixture_" + std::to_string(::getpid()) + "_" +
               std::to_string(reinterpret_cast<uintptr_t>(this)) + ".bin");
      std::FILE* f = std::fopen(path_.c_str(), "wb");
      if (!bytes_.empty()) std::fwrite(bytes_.data(), 1, bytes_.size(), f);
      std::fclose(f);
      buffer_.OpenFile(path_);
    }
    ar_.Reset(new VQ_IOF_R<ResourceBuffer>(&buffer_));
  }
  ~Reader() {
    ar_.Reset();
    buffer_.CloseFile();
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  VQ_Archive& ar() { return ar_; }
  ResourceBuffer& buffer() { return buffer_; }
  uint64_t Offset() const { return buffer_.Offset(); }

 private:
  Bytes bytes_;
  std::filesystem::path path_;
  ResourceBuffer buffer_;
  VQ_Archive ar_;
};

// The error detail of f, or "no error".
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const VQ_Error& e) {
    return e.Detail();
  }
  return "no error";
}

}  // namespace fixture
