// Test support: scene bytes written by hand from the record grammar (little-endian values,
// wide strings as FF FE FF, a length byte and UTF-16LE units, narrow strings as a length byte
// and bytes).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/scene/ArchiveFixture.h"

namespace scenebytes {

using fixture::Bytes;
using fixture::Cat;

inline Bytes I32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes U32(uint32_t v) { return I32(static_cast<int32_t>(v)); }
inline Bytes F32(float v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes U64(uint64_t v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
// A wide string of fewer than 255 ASCII characters.
inline Bytes W(const std::string& ascii) {
  return Cat({{0xFF, 0xFE, 0xFF, static_cast<uint8_t>(ascii.size())}, fixture::Units(ascii)});
}
inline Bytes N(const std::string& ascii) {
  Bytes b{static_cast<uint8_t>(ascii.size())};
  b.insert(b.end(), ascii.begin(), ascii.end());
  return b;
}
inline Bytes Head(const std::string& name, int32_t version) { return Cat({W(name), I32(version)}); }

// Project information as the given version stores it.
inline Bytes ProjectInfo(int version, const std::string& name = "Proj") {
  Bytes b = Cat({W("third"), U64(0x1122334455667788ull), I32(1), I32(2), I32(3), N("a"), N("b")});
  if (version == 2) b = Cat({b, N("c"), N("d")});
  b = Cat({b, I32(7), I32(3), {9, 8, 7}, F32(1.5f),
           W("{5A3E8C21-7B4D-4F10-9E2A-6C1D0B8F4A37}")});
  if (version == 1 || version == 2) b = Cat({b, W(name)});
  return b;
}

}  // namespace scenebytes
