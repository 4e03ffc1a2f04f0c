// Text X files of small meshes (see Meshes.h).
#include "tools/assetgen/Meshes.h"

#include <cstdio>

namespace assetgen {
namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

// The items of a list, each closed by `item`, the last by `last`.
template <class T, class F>
void List(std::string& out, const std::vector<T>& items, F write) {
  for (size_t i = 0; i < items.size(); ++i) {
    out += "  ";
    write(items[i]);
    out += i + 1 < items.size() ? ",\n" : ";\n";
  }
}

}  // namespace

QByteArray TextXFile(const XMesh& mesh) {
  std::string out = "xof 0303txt 0032\n\nMesh " + mesh.name + " {\n";
  out += "  " + std::to_string(mesh.vertices.size()) + ";\n";
  List(out, mesh.vertices, [&](const XMesh::Vertex& v) {
    out += Number(v.x) + ";" + Number(v.y) + ";" + Number(v.z) + ";";
  });
  out += "  " + std::to_string(mesh.triangles.size()) + ";\n";
  List(out, mesh.triangles, [&](const std::array<int, 3>& t) {
    out += "3;" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," +
           std::to_string(t[2]) + ";";
  });
  out += "  MeshTextureCoords {\n  " + std::to_string(mesh.vertices.size()) + ";\n";
  List(out, mesh.vertices, [&](const XMesh::Vertex& v) {
    out += Number(v.u) + ";" + Number(v.v) + ";";
  });
  out += "  }\n}\n";
  return QByteArray::fromStdString(out);
}

}  // namespace assetgen
