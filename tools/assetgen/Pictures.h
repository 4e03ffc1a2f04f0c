// Generators of our library's pictures (assetgen commands).
#pragma once

#include <QImage>

namespace assetgen {

QImage Backdrop5();
QImage Bump62();
QImage WaterBump89();
QImage FlamePattern7();
QImage FireNoise8();
QImage FirePattern93();

}  // namespace assetgen
