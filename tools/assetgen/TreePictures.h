// Pictures of the tree scene's party balloon: its body, highlight and shade, each 64 x 80 on
// transparent, drawn over one another by the balloon technique.
#pragma once

#include <QImage>

namespace assetgen {

// The balloon body: a white ellipse (tinted by the particle colour when drawn), darker towards
// its lower right edge, with a small knot below, soft-edged.
QImage BalloonBody();
// Its highlight: a soft white spot at the upper left of the ellipse, in alpha.
QImage BalloonHighlight();
// Its shade: a warm rim light along the lower right edge of the ellipse, in alpha.
QImage BalloonShade();

}  // namespace assetgen
