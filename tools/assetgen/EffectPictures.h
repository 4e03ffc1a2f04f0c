// Generators of the sprite effects scene's pictures (assetgen commands): scene data, embedded by
// the scene builder, not library resources. Every picture is on transparent.
#pragma once

#include <QImage>

namespace assetgen {

// A soft shaft of warm light, brightest at the top, 32 x 128.
QImage EffectRay();
// A warm glint: a white core, long rays on the axes, short ones on the diagonals, 32 x 32.
QImage EffectGlint();
// An orange fish facing right (a white band, a forked tail, an eye), 64 x 32.
QImage EffectFish();
// A pale ghost: a round head, a scalloped hem, dark eyes and mouth, in a faint halo, 64 x 64.
QImage EffectGhost();
// A pale gliding bird (a gull in moonlight), wings raised and bent at the wrists, 64 x 32.
QImage EffectBird();
// A lumpy, soft grey-white fog puff, 64 x 64.
QImage EffectFogPuff();
// A jagged lightning bolt from top to bottom with a fork, white core in a blue glow, 32 x 128.
QImage EffectLightning();
// A grass blade rooted at the bottom centre, tapering and curving to its tip, 16 x 64.
QImage EffectGrassBlade();
// A flower: five pink petals about a yellow centre on a stem with two leaves, 32 x 64.
QImage EffectFlower();
// A wooden sign board with a white arrow pointing right, 64 x 32.
QImage EffectSign();
// Four 64 x 64 frames of an electric spark side by side (branches differ per frame), 256 x 64.
QImage EffectSparkStrip();

}  // namespace assetgen
