// Record bytes written by hand from the archive's encodings, and a reader over them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "scene/io/ResourceBuffer.h"

namespace rec {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes I32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes U32(uint32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes I64(int64_t v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
inline Bytes F32(float v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes U8(uint8_t v) { return Bytes{v}; }
inline Bytes Raw(const std::string& text) { return Bytes(text.begin(), text.end()); }
// A wide string of ASCII text below 255 characters: FF FE FF, the length byte, UTF-16LE units.
inline Bytes WS(const std::string& ascii) {
  Bytes out{0xFF, 0xFE, 0xFF, static_cast<uint8_t>(ascii.size())};
  for (char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}
// A resource item record: id, library path, byte count, bytes, name.
inline Bytes Item(int32_t id, const std::string& library, const std::string& bytes,
                  const std::string& name) {
  return Cat({I32(id), WS(library), I32(static_cast<int32_t>(bytes.size())), Raw(bytes), WS(name)});
}
// A link: path and key.
inline Bytes Link(const std::string& path, int64_t key) { return Cat({WS(path), I64(key)}); }

// The reading archive over a copy of the bytes.
class Reader {
 public:
  explicit Reader(Bytes bytes) : bytes_(std::move(bytes)) {
    buffer_.SetMemory(bytes_.data(), bytes_.size());
    ar_.Reset(new VQ_IOF_R<ResourceBuffer>(&buffer_));
  }
  VQ_Archive& ar() { return ar_; }
  uint64_t Left() const { return buffer_.BytesLeft(); }

 private:
  Bytes bytes_;
  ResourceBuffer buffer_;
  VQ_Archive ar_;
};

}  // namespace rec
