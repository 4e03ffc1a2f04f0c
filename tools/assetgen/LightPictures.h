// Generators of the light layers' pictures (assetgen commands).
#pragma once

#include <QImage>

namespace assetgen {

// Picture 40: the glyph strip, 32 x 1024, white with the shapes in alpha: 34 glyphs, glyph g
// centred in the g-th of 34 equal bands.
QImage Glyphs40();
// Picture 58: the glass ball's highlight overlay, 512 x 512.
QImage GlassHighlight58();
// Picture 59: the glass ball's darkened rim, 512 x 512.
QImage GlassRim59();
// Picture 184: the soft shadow band under the ball, 256 x 128.
QImage Band184();

}  // namespace assetgen
