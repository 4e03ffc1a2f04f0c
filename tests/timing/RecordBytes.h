// Hand-written record bytes for fixtures, built from the record grammar (not through the
// engine's writer): wide strings as FF FE FF, a length byte and UTF-16LE units; integers and
// floats little-endian. Also the archive over such bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/ScopedObject.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/io/VQ_IOF_Virtual.h"

class RecordBytes {
 public:
  RecordBytes& WS(std::u16string_view text) {
    bytes_.insert(bytes_.end(), {0xFF, 0xFE, 0xFF});
    if (text.size() < 0xFF) {
      bytes_.push_back(static_cast<uint8_t>(text.size()));
    } else {
      bytes_.push_back(0xFF);
      Raw(static_cast<uint16_t>(text.size()));
    }
    for (char16_t c : text) Raw(static_cast<uint16_t>(c));
    return *this;
  }
  RecordBytes& Head(std::u16string_view name, int32_t version) { return WS(name).I32(version); }
  RecordBytes& I32(int32_t v) { return Raw(v); }
  RecordBytes& U32(uint32_t v) { return Raw(v); }
  RecordBytes& F32(float v) { return Raw(v); }
  RecordBytes& Byte(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  RecordBytes& Append(const RecordBytes& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  // Drops the last n bytes (a truncated record).
  RecordBytes& Cut(size_t n) {
    bytes_.resize(bytes_.size() > n ? bytes_.size() - n : 0);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  template <class T>
  RecordBytes& Raw(T v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // the test machines are little-endian like the files
    bytes_.insert(bytes_.end(), b, b + sizeof(T));
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

// A reading archive over a copy of the bytes.
class MemoryArchive {
 public:
  explicit MemoryArchive(const std::vector<uint8_t>& bytes) : bytes_(bytes) {
    buffer_.SetMemory(bytes_.data(), bytes_.size());
    ar_.Reset(new VQ_IOF_R<ResourceBuffer>(&buffer_));
  }
  explicit MemoryArchive(const RecordBytes& bytes) : MemoryArchive(bytes.Bytes()) {}
  VQ_Archive& Ar() { return ar_; }
  uint64_t BytesLeft() const { return ar_->BytesLeft(); }

 private:
  std::vector<uint8_t> bytes_;
  ResourceBuffer buffer_;
  VQ_Archive ar_;
};

// The standard records that close a timeline and a holder.
inline RecordBytes TimingBase() { return RecordBytes().Head(u"ZQK_Timing", 1); }
inline RecordBytes ContinuesRecord() {
  return RecordBytes().Head(u"ZQK_ContinuesTimeLine", 1).Append(TimingBase());
}
