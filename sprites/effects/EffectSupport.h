// Helpers shared by the sprite effects: the lean of tilted and swaying sprites (god rays, grass,
// flowers), a unit draw of the process stream, and the reading of a base record.
#pragma once

#include <cmath>
#include <cstdint>

#include "scene/io/VQ_IOF_Item.h"

namespace sprites {

// 1 / tan(radians). Where tan is 0 (the axis would lie flat: an infinite component and NaN
// vertices) the value for 1e-4 rad on the same side is used; every finite value is kept.
inline float AxisLean(float radians) {
  const float k = 1.0f / std::tan(radians);
  if (std::isfinite(k)) return k;
  return 1.0f / std::tan(std::copysign(1e-4f, radians));
}

// A fresh draw of the process stream in 0..1.
float UnitDraw();

// Reads the record head of `self`'s base record and then its body as Base reads it.
template <class Base, class T>
bool ReadBaseRecord(VQ_Archive& ar, T& self) {
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return self.Base::Read(ar, base_version);
}

}  // namespace sprites
