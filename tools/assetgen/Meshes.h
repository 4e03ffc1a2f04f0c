// Small meshes written as text X files (assetgen's mesh commands): one Mesh object with its
// texture coordinates, no frames, no materials (the loader recomputes the normals).
#pragma once

#include <QByteArray>

#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct XMesh {
  struct Vertex {
    double x, y, z, u, v;
  };
  std::string name;                           // the Mesh object's name
  std::vector<Vertex> vertices;
  std::vector<std::array<int, 3>> triangles;  // vertex indices
};

// The mesh as an "xof 0303txt 0032" file, numbers with six decimals.
QByteArray TextXFile(const XMesh& mesh);

}  // namespace assetgen
