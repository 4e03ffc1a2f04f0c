// Object ids (see Guid.h).
#include "base/Guid.h"

#include <sys/random.h>

#include <bit>

#include <random>

static_assert(std::endian::native == std::endian::little,
              "Guid byte order assumes a little-endian host");

namespace base {
namespace {

void FillRandom(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = getrandom(out + got, n - got, 0);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  if (got < n) {  // no getrandom: the library's nondeterministic source
    std::random_device rd;
    for (; got < n; ++got) out[got] = static_cast<uint8_t>(rd());
  }
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`; false when any is not a hex digit.
bool Hex(std::u16string_view text, size_t pos, int digits, uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = HexValue(text[pos + static_cast<size_t>(i)]);
    if (v < 0) return false;
    value = (value << 4) | static_cast<uint32_t>(v);
  }
  return true;
}

}  // namespace

bool Guid::IsZero() const noexcept {
  static const Guid kZero{};
  return *this == kZero;
}

Guid NewGuid() {
  Guid g;
  uint8_t bytes[16];
  do {
    FillRandom(bytes, sizeof bytes);
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);  // data3's high byte: version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant bits
    std::memcpy(&g, bytes, sizeof g);
  } while (g.IsZero());
  return g;
}

zqk_string GuidToString(const Guid& g) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  zqk_string s;
  s.reserve(38);
  auto put = [&](uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) s.push_back(kDigits[(v >> (4 * i)) & 0xF]);
  };
  s.push_back(u'{');
  put(g.data1, 8);
  s.push_back(u'-');
  put(g.data2, 4);
  s.push_back(u'-');
  put(g.data3, 4);
  s.push_back(u'-');
  put(g.data4[0], 2);
  put(g.data4[1], 2);
  s.push_back(u'-');
  for (int i = 2; i < 8; ++i) put(g.data4[i], 2);
  s.push_back(u'}');
  return s;
}

bool ParseGuid(std::u16string_view t, Guid& out) {
  if (t.size() != 38 || t[0] != u'{' || t[9] != u'-' || t[14] != u'-' || t[19] != u'-' ||
      t[24] != u'-' || t[37] != u'}')
    return false;
  Guid g;
  uint32_t v = 0;
  if (!Hex(t, 1, 8, v)) return false;
  g.data1 = v;
  if (!Hex(t, 10, 4, v)) return false;
  g.data2 = static_cast<uint16_t>(v);
  if (!Hex(t, 15, 4, v)) return false;
  g.data3 = static_cast<uint16_t>(v);
  static const size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!Hex(t, kBytePos[i], 2, v)) return false;
    g.data4[i] = static_cast<uint8_t>(v);
  }
  out = g;
  return true;
}

Guid GuidFromString(std::u16string_view text) {
  Guid g;
  ParseGuid(text, g);
  return g;
}

}  // namespace base
