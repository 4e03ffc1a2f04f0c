// Generators of the clock's library resources (assetgen commands): the flat quad both dial and
// hands are drawn with, the dial and the hand.
#pragma once

#include <QImage>

#include <string>

namespace assetgen {

// Mesh 70: a 100 x 100 quad in the XZ plane centred on the origin, u 0 -> 1 along +x and
// v 0 at z = +50, as a text X file.
std::string ClockQuad70();
// Picture 71: the dial, a cream face in a dark rim with twelve hour marks (longer and wider at
// 12, 3, 6 and 9), transparent outside the rim, 256 x 256. Its top is 12 o'clock.
QImage ClockDial71();
// Picture 72: one hand, dark, tapering to a point at the top (v = 0), with a short tail below
// its pivot 5/6 of the way down, transparent around it, 16 x 96.
QImage ClockHand72();

}  // namespace assetgen
