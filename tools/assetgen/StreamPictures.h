// Generators of the pictures of the ray and rain systems (assetgen commands).
#pragma once

#include <QImage>

namespace assetgen {

// Picture 3141: a white ray band, soft alpha across u (4 u (1 - u))^2, the same down every row,
// 64 x 16.
QImage RayBand3141();
// Picture 3151: the 2 x 2 rain-drop atlas, 128 x 128: cell (0, 0) a running drop (a round head
// low in the cell under a narrowing trail), the other three cells round drops of different
// shapes; pale water with a darker lower rim and a highlight, in alpha.
QImage RainAtlas3151();

}  // namespace assetgen
