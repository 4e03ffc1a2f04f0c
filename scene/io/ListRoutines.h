// List routines shared by many records: a signed 32-bit count, then the elements. Counts are
// checked against the bytes left (count x the element's smallest encoding) before anything is
// allocated. Lists whose elements are parameters, points or links live beside those types and
// follow the same pattern:
//
//   const uint32_t n = ar->ReadCount(kMinElementBytes, "what the list holds");
//   for (uint32_t i = 0; i < n; ++i) { ... read one element, append it ... }
#pragma once

#include <cstdint>

#include "scene/io/ResourceData.h"
#include "scene/io/VQ_IOF_Virtual.h"

// Count, then that many resource-item records, each read into a default item (no name, no
// bytes, id 0, no library path) and appended to `list` (any container with push_back).
template <class Container>
VQ_Archive& ReadResourceItemList(VQ_Archive& ar, Container& list) {
  const uint32_t n = ar->ReadCount(kMinResourceItemBytes, "resource item count");
  VQ_IOF_Virtual::Nest nest(*ar);
  for (uint32_t i = 0; i < n; ++i) {
    VQ_ResourceItem item;
    ar->Read(item);
    list.push_back(std::move(item));
  }
  return ar;
}

template <class Container>
VQ_Archive& WriteResourceItemList(VQ_Archive& ar, const Container& list) {
  ar->Write(static_cast<int32_t>(list.size()));
  for (const VQ_ResourceItem& item : list) ar->Write(item);
  return ar;
}
