// The checked byte source under every reader of outside data (scene files, resource blocks,
// library files). Every read is bounds-checked against the bytes left; a read that does not fit
// throws VQ_Error naming what was read and the offset, so no caller ever sees uninitialised or
// stale bytes. Counts and lengths are checked against the bytes left before anything is
// allocated for them. Integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/VQ_Error.h"

namespace base {

// A count `n` read at offset `at` for elements of at least `min_element_bytes` each, checked
// against the `remaining` bytes: negative counts and counts that cannot fit throw VQ_Error.
uint32_t CheckedCount(int32_t n, size_t min_element_bytes, uint64_t remaining, uint64_t at,
                      const char* what);

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data, uint64_t base_offset = 0)
      : data_(data), base_offset_(base_offset) {}
  ByteReader(const void* data, size_t size, uint64_t base_offset = 0)
      : data_(static_cast<const uint8_t*>(data), size), base_offset_(base_offset) {}

  size_t Remaining() const noexcept { return data_.size() - pos_; }
  size_t Position() const noexcept { return pos_; }
  // Offset of the next byte as reported in errors (position plus the base offset).
  uint64_t Offset() const noexcept { return base_offset_ + pos_; }
  size_t Size() const noexcept { return data_.size(); }
  const uint8_t* Current() const noexcept { return data_.data() + pos_; }

  // Copies n bytes out; throws when fewer are left.
  void ReadBytes(void* out, size_t n, const char* what) {
    Need(n, what);
    if (n != 0) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
  }
  // Returns a view of the next n bytes and steps over them.
  std::span<const uint8_t> Take(size_t n, const char* what) {
    Need(n, what);
    auto view = data_.subspan(pos_, n);
    pos_ += n;
    return view;
  }
  void Skip(size_t n, const char* what) { Take(n, what); }

  uint8_t U8(const char* what) { return Take(1, what)[0]; }
  uint16_t U16(const char* what) {
    auto b = Take(2, what);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32(const char* what) {
    auto b = Take(4, what);
    return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
           (uint32_t{b[3]} << 24);
  }
  uint64_t U64(const char* what) {
    const uint64_t lo = U32(what);
    const uint64_t hi = U32(what);
    return lo | (hi << 32);
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
  float F32(const char* what) {
    const uint32_t bits = U32(what);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  // A signed 32-bit count of elements of at least `min_element_bytes` each: negative counts and
  // counts whose smallest encoding cannot fit in the bytes left are rejected.
  uint32_t Count(size_t min_element_bytes, const char* what);

  // Throws VQ_Error::BadData for `what` at the current offset.
  [[noreturn]] void Fail(const std::string& what, const std::string& why) const;

 private:
  void Need(size_t n, const char* what) const {
    if (n > Remaining()) FailShort(n, what);
  }
  [[noreturn]] void FailShort(size_t n, const char* what) const;

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  uint64_t base_offset_ = 0;
};

}  // namespace base
