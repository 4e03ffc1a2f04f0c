// Field readers shared by the particle records: plain values, and scaled values stored without
// telling observers but with their results recomputed.
#pragma once

#include <cstdint>

#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/MediaControls.h"

namespace particle_records {

inline uint32_t ReadU32(VQ_Archive& ar) {
  uint32_t v = 0;
  ar->Read(v);
  return v;
}

inline int32_t ReadI32(VQ_Archive& ar) {
  int32_t v = 0;
  ar->Read(v);
  return v;
}

template <class T>
void Store(UINTSclaleTo<T>& param, uint32_t v) {
  param.Assign(v);
  param.Recompute();
}

}  // namespace particle_records
