// The key of every per-object table of the document resources: an object's id with its name and
// a flag. Tables keyed by it order by the id's 16 bytes alone; the name and the flag do not take
// part, so two keys with the same id and different names are one key.
#pragma once

#include <cstdint>

#include "base/Guid.h"
#include "base/String.h"

struct ZQK_GuidKey {
  base::Guid id;
  zqk_string name;
  uint8_t flag = 1;

  friend bool operator<(const ZQK_GuidKey& a, const ZQK_GuidKey& b) { return a.id < b.id; }
};
