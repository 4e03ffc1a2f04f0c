// Pre-check of X files before the importer sees them. The importer sizes its arrays from the
// counts in the file without looking at what follows, so a 40-byte file that declares a billion
// vertices would make it allocate and clear gigabytes. A real count never exceeds the bytes of
// the file (each element takes at least one byte), so any integer larger than that (and larger
// than a floor that leaves small files room for times and flags) refuses the file.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/mesh/XMesh.h"

namespace gfx {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Limit(size_t size) { return std::max<uint64_t>(size, 1u << 20); }

std::string TooLarge(uint64_t value) {
  return "count " + std::to_string(value) + " is larger than the file could hold";
}

std::string CheckText(std::span<const uint8_t> b, uint64_t limit) {
  size_t i = 16;
  bool in_guid = false;
  while (i < b.size()) {
    const char c = char(b[i]);
    if (c == '<') in_guid = true;
    if (c == '>') in_guid = false;
    if (c == '/' && i + 1 < b.size() && b[i + 1] == '/') {  // comments
      while (i < b.size() && b[i] != '\n') ++i;
      continue;
    }
    if (c == '#') {
      while (i < b.size() && b[i] != '\n') ++i;
      continue;
    }
    if (c == '"') {  // strings (texture names, frame names in quotes)
      ++i;
      while (i < b.size() && b[i] != '"') ++i;
      ++i;
      continue;
    }
    const bool alnum = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    if (!alnum) {
      ++i;
      continue;
    }
    const size_t start = i;
    bool digits = true;
    while (i < b.size() && (std::isalnum(b[i]) || b[i] == '_' || b[i] == '.' || b[i] == '-')) {
      if (!std::isdigit(b[i])) digits = false;
      ++i;
    }
    if (!digits || in_guid || i - start > 20) {
      if (digits && !in_guid) return TooLarge(~0ull);
      continue;
    }
    uint64_t v = 0;
    for (size_t k = start; k < i; ++k) v = v * 10 + (b[k] - '0');
    if (v > limit) return TooLarge(v);
  }
  return {};
}

std::string CheckBinary(std::span<const uint8_t> b, uint64_t limit, bool double_floats) {
  size_t i = 16;
  auto need = [&](uint64_t n) { return n <= b.size() - i; };
  while (i < b.size()) {
    if (!need(2)) return "binary token truncated";
    const uint16_t token = uint16_t(b[i] | b[i + 1] << 8);
    i += 2;
    switch (token) {
      case 1: {  // name: length, characters
        if (!need(4)) return "binary name truncated";
        const uint32_t n = Le32(&b[i]);
        i += 4;
        if (!need(n)) return "binary name longer than the file";
        i += n;
        break;
      }
      case 2: {  // string: length, characters, terminating token
        if (!need(4)) return "binary string truncated";
        const uint32_t n = Le32(&b[i]);
        i += 4;
        if (!need(uint64_t(n) + 2)) return "binary string longer than the file";
        i += n + 2;
        break;
      }
      case 3: {  // integer
        if (!need(4)) return "binary integer truncated";
        if (Le32(&b[i]) > limit) return TooLarge(Le32(&b[i]));
        i += 4;
        break;
      }
      case 5:  // GUID
        if (!need(16)) return "binary GUID truncated";
        i += 16;
        break;
      case 6:    // integer list
      case 7: {  // float list
        if (!need(4)) return "binary list truncated";
        const uint32_t n = Le32(&b[i]);
        i += 4;
        const uint64_t size = uint64_t(n) * ((token == 7 && double_floats) ? 8 : 4);
        if (!need(size)) return "list of " + std::to_string(n) + " elements is longer than the file";
        if (token == 6)
          for (uint32_t k = 0; k < n; ++k)
            if (Le32(&b[i + 4 * size_t(k)]) > limit) return TooLarge(Le32(&b[i + 4 * size_t(k)]));
        i += size;
        break;
      }
      default:  // single-token punctuation and keywords
        break;
    }
  }
  return {};
}

// MSZIP: after the header, the total inflated size, then blocks of (inflated size, packed
// size + 2, "CK", raw deflate data); each block continues the dictionary of the one before.
std::string Inflate(std::span<const uint8_t> b, std::vector<uint8_t>* out) {
  if (b.size() < 20) return "compressed file truncated";
  const uint64_t total = Le32(&b[16]);
  // A block inflates to at most 32 KB and takes at least 6 bytes of the file.
  if (total > (b.size() / 6 + 1) * 32768) return "compressed size " + std::to_string(total) + " is implausible";
  out->assign(16, 0);
  std::memcpy(out->data(), b.data(), 16);
  size_t i = 20;
  while (i + 6 <= b.size()) {
    const uint32_t raw = uint32_t(b[i] | b[i + 1] << 8);
    const uint32_t packed = uint32_t(b[i + 2] | b[i + 3] << 8);
    if (packed < 2 || b[i + 4] != 'C' || b[i + 5] != 'K') return "bad compressed block";
    if (packed - 2 > b.size() - i - 6) return "compressed block truncated";
    if (raw > 32768) return "compressed block too large";
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (inflateInit2(&z, -15) != Z_OK) return "inflate failed";
    const size_t have = out->size() - 16;
    if (have > 0) {
      const size_t dict = std::min<size_t>(have, 32768);
      inflateSetDictionary(&z, out->data() + out->size() - dict, uInt(dict));
    }
    const size_t at = out->size();
    out->resize(at + raw);
    z.next_in = const_cast<Bytef*>(&b[i + 6]);
    z.avail_in = packed - 2;
    z.next_out = out->data() + at;
    z.avail_out = raw;
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = raw - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) return "corrupt compressed block";
    out->resize(at + produced);
    i += 6 + packed - 2;
    if (out->size() - 16 > total) return "compressed data larger than declared";
  }
  return {};
}

}  // namespace

std::string CheckXFileCounts(std::span<const uint8_t> b) {
  if (b.size() < 16 || std::memcmp(b.data(), "xof ", 4) != 0) return "not an X file";
  const std::string format(reinterpret_cast<const char*>(&b[8]), 4);
  const bool doubles = std::memcmp(&b[12], "0064", 4) == 0;
  if (format == "txt ") return CheckText(b, Limit(b.size()));
  if (format == "bin ") return CheckBinary(b, Limit(b.size()), doubles);
  if (format == "tzip" || format == "bzip") {
    std::vector<uint8_t> inflated;
    std::string why = Inflate(b, &inflated);
    if (!why.empty()) return why;
    return format == "tzip" ? CheckText(inflated, Limit(inflated.size()))
                            : CheckBinary(inflated, Limit(inflated.size()), doubles);
  }
  return "unknown X file format '" + format + "'";
}

}  // namespace gfx
