// Generators of the sprite effects' library pictures (assetgen commands).
#pragma once

#include <QImage>

namespace assetgen {

// Pictures 95 and 98: the discharge's arc strips, 128 x 64. Each half along v holds one variant
// of an arc along u (a bright core in a soft glow, its core mid-half at u 0.195 and 0.805, so
// that segments join) with round caps beyond those two points; 98 is thinner and bluer.
QImage Arc95();
QImage Arc98();

}  // namespace assetgen
