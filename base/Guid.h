// Object ids. A Guid is 16 bytes laid out as scene files and the engine's tables expect: a
// 32-bit, two 16-bit fields and 8 bytes, the integers in little-endian byte order, so ordering
// the raw 16 bytes (memcmp) gives the order the per-object tables are sorted by. The text form
// is the 38-character braced upper-case form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/String.h"

namespace base {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};

  bool IsZero() const noexcept;
  // Byte-wise comparison of the 16 stored bytes.
  int Compare(const Guid& other) const noexcept { return std::memcmp(this, &other, sizeof(Guid)); }
  bool operator==(const Guid& other) const noexcept { return Compare(other) == 0; }
  bool operator<(const Guid& other) const noexcept { return Compare(other) < 0; }
};
static_assert(sizeof(Guid) == 16, "a Guid is stored as exactly 16 bytes");

// A new random id (version 4 layout) from the system's entropy source; never the zero id.
Guid NewGuid();

// "{8-4-4-4-12}" in upper-case hexadecimal, 38 characters.
zqk_string GuidToString(const Guid& guid);

// Parses the braced form (hex digits in either case). Returns false, leaving `out` unchanged,
// when the text is anything else.
bool ParseGuid(std::u16string_view text, Guid& out);

// The parsed id, or the zero id when the text does not parse.
Guid GuidFromString(std::u16string_view text);

}  // namespace base

using GUID = base::Guid;
