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
// The bursts' pictures: four white smoke puffs in a 2 x 2 atlas (resource 3091), a soft white
// flame (3092), and the bursts scene's 640 x 480 backdrop.
QImage SmokePuffs3091();
QImage FlameBlob3092();
QImage BurstsBackdrop();
// The explosion fixture's pictures: the fire gradient (256 x 8) and a tileable noise
// (128 x 128).
QImage ExplosionGradient();
QImage ExplosionNoise();

}  // namespace assetgen
