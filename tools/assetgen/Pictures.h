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
// The particle shapes (resources 2022 to 2027): white soft dot, sparkle and puff (alpha only),
// a lit sphere, a bubble, a rain drop.
QImage ParticleShape1();
QImage ParticleShape2();
QImage ParticleShape3();
QImage Sphere();
QImage Bubble();
QImage RainDrop();

}  // namespace assetgen
