// Generators of the mesh objects' pictures (assetgen commands).
#pragma once

#include <QImage>

namespace assetgen {

// Picture 6: the butterfly body's skin, 32 x 64; u runs around the body from the back, v from
// the head (top) to the tail: a dark head, a furry thorax, a striped abdomen, darker on the back.
QImage ButterflyBody6();
// The meshes scene's butterfly wing, 128 x 128 on transparent: the hinge along the left edge,
// the front edge at the top; a fore and a hind wing, orange with a black rim, white spots in the
// rim and darker veins from the hinge.
QImage ButterflyWing();

}  // namespace assetgen
