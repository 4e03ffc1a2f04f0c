// The pictures of the generators scene (embedded in that scene, not in our library): a soft
// dot, a four-ray star, a thin glint cross and the lightning strip (a bright core along a
// horizontal strip, fading to its top and bottom edges). White on transparent, so the
// generators' colours tint them.
#pragma once

#include <QImage>

namespace assetgen {

QImage GeneratorDot();
QImage GeneratorStar();
QImage GeneratorGlint();
QImage GeneratorBoltStrip();

}  // namespace assetgen
