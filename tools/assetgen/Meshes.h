// Small meshes of ours as text X files (assetgen commands), and the writer they share.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One mesh: positions, one texture coordinate per vertex and triangles of vertex indices,
// written in the file's order. Values should come from exactly rounded operations (+, -, *, /,
// sqrt) so that the text is the same on every machine.
struct XMesh {
  struct Vertex {
    double x, y, z, u, v;
  };
  std::string name;     // the Mesh object's name
  std::string comment;  // lines written as comments after the header
  std::vector<Vertex> vertices;
  std::vector<int> triangles;  // three indices each
};

// The text X file of `mesh` (header "xof 0303txt 0032", one Mesh with MeshTextureCoords).
std::string XMeshText(const XMesh& mesh);

// Mesh 68: the butterfly's body, convex, along z with the head at +z and the back towards -y.
std::string ButterflyBody68();
// Mesh 69: one butterfly wing, a flat quad in the XZ plane from the hinge x = 0 towards +x.
std::string ButterflyWing69();

}  // namespace assetgen
