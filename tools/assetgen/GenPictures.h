// Pictures of the sprite generators in our library (plant, static animation, rays).
#pragma once

#include <QImage>

namespace assetgen {

// Picture 4102: a plant, a green stem rooted at the bottom centre with four leaves, 64 x 128,
// on transparent.
QImage Leaf4102();
// Frame `frame` (0..3) of pack 4103: a flapping shape (two wings about a body), 64 x 64, the
// wings opening from folded (frame 0) to wide (frame 2) and back.
QImage Flap4103Frame(int frame);
template <int Frame>
QImage Flap4103() {
  return Flap4103Frame(Frame);
}
// Picture 4111: a ray, bright along its axis from the left edge, fading to its tip on the right
// and across, 128 x 32, white on transparent.
QImage Ray4111();
// Frame `frame` (0 or 1) of glyph pack 4120 + digit: the seven-segment digit (drawn from
// segments, no font), 32 x 48, cyan in frame 0 and magenta in frame 1, on transparent.
QImage Glyph412Frame(int digit, int frame);
template <int Digit, int Frame>
QImage Glyph412() {
  return Glyph412Frame(Digit, Frame);
}

}  // namespace assetgen
