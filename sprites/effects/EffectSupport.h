// Helpers shared by the sprite effects: the lean of tilted and swaying sprites (god rays, grass,
// flowers), a turn about z for the per-frame updates, a unit draw of the process stream, and the
// reading of a base record.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/Math.h"
#include "scene/io/VQ_IOF_Item.h"

namespace sprites {

// 1 / tan(radians). Where tan is 0 (the axis would lie flat: an infinite component and NaN
// vertices) the value for 1e-4 rad on the same side is used; every finite value is kept.
inline float AxisLean(float radians) {
  const float k = 1.0f / std::tan(radians);
  if (std::isfinite(k)) return k;
  return 1.0f / std::tan(std::copysign(1e-4f, radians));
}

// v as a point times a turn about z (base::MatrixRotationZ: no translation, w = 1), so without
// the general transform's divide: the same values, at a fraction of the cost per sprite.
inline base::Vec3 TurnAboutZ(base::Vec3 v, const base::Matrix& turn) {
  const float(&m)[4][4] = turn.m;
  return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
          v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
          v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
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
