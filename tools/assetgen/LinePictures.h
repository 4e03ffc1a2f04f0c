// The lines scene's strip picture (embedded in that scene): white, so the line's colour tints
// it; across the strip (u, the picture's width) a soft core fading to both edges, along it (v,
// the height) beads that repeat seamlessly every texture length.
#pragma once

#include <QImage>

namespace assetgen {

QImage LineStrip();

}  // namespace assetgen
