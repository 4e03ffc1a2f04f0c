// Generators of the falling leaves' mesh and picture (assetgen commands).
#pragma once

#include <QImage>

#include <string>

namespace assetgen {

// A flat leaf as a text X file: in the plane z = 0, tip at y = +1 and stem end at y = -1, its
// outline a fan of 16 triangles around the centre; u = (x + 1) / 2, v = (1 - y) / 2, so the
// picture's square covers [-1, 1] x [-1, 1] with its top at the tip. Vertex mean at the origin,
// bounding radius 1.
std::string LeafMesh();

// The leaf's picture, 64 x 64: an autumn leaf (orange to red at the rim, yellow along the
// midrib, darker veins) inside the same outline, transparent around it.
QImage LeafPicture();

}  // namespace assetgen
