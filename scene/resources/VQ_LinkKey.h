// The value of a file link: a path plus a signed 64-bit key, the key of every per-link table.
//
// The key is a resource id when the path names a resource library (".dll"), else the linked
// file's modification time in seconds since 1970, or a serial number for a file whose bytes came
// from an embedded resource item. Keys order by path (UTF-16 code units, case-sensitive, a
// shorter prefix first), then by key as a signed number.
#pragma once

#include <compare>
#include <cstdint>

#include "base/String.h"

struct VQ_LinkKey {
  zqk_string path;
  int64_t key = 0;

  friend bool operator==(const VQ_LinkKey&, const VQ_LinkKey&) = default;
  friend bool operator<(const VQ_LinkKey& a, const VQ_LinkKey& b) {
    if (a.path != b.path) return a.path < b.path;
    return a.key < b.key;
  }
};
