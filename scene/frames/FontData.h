// The value of a font parameter: point size, weight, italic flag and face name.
#pragma once

#include "base/String.h"

struct FontData {
  int size = 32;
  int weight = 700;
  int italic = 0;
  zqk_string face = u"Arial";

  // Size, weight and italic equal and the face names equal.
  bool operator==(const FontData& other) const {
    return size == other.size && weight == other.weight && italic == other.italic &&
           face == other.face;
  }
  bool operator!=(const FontData& other) const { return !(*this == other); }
};
