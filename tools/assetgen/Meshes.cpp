// Our small meshes. A face is front-facing where it shows clockwise on the screen (the layer
// culls counter-clockwise faces for a frame whose flag is set); the 2D view's y grows
// downwards, so a face seen from outside winds clockwise in (x right, y down), which is
// (b - a) x (c - a) pointing into the body.
#include "tools/assetgen/Meshes.h"

#include <cmath>
#include <cstdio>

namespace assetgen {
namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  std::string s = text;
  if (s == "-0.0000") s = "0.0000";
  return s;
}

// Appends triangle (a, b, c) of `mesh`, ordered so that its winding shows it from the side
// `outward` points to (see the file's comment).
void AddFacing(XMesh& mesh, int a, int b, int c, const double outward[3]) {
  const XMesh::Vertex& p = mesh.vertices[a];
  const XMesh::Vertex& q = mesh.vertices[b];
  const XMesh::Vertex& r = mesh.vertices[c];
  const double e1[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
  const double e2[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                       e1[0] * e2[1] - e1[1] * e2[0]};
  const bool inward = n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] < 0.0;
  mesh.triangles.insert(mesh.triangles.end(), {a, inward ? b : c, inward ? c : b});
}

}  // namespace

std::string XMeshText(const XMesh& mesh) {
  std::string out = "xof 0303txt 0032\n";
  size_t start = 0;
  while (start < mesh.comment.size()) {
    size_t end = mesh.comment.find('\n', start);
    if (end == std::string::npos) end = mesh.comment.size();
    out += "// " + mesh.comment.substr(start, end - start) + "\n";
    start = end + 1;
  }
  const size_t n = mesh.vertices.size(), faces = mesh.triangles.size() / 3;
  out += "\nMesh " + mesh.name + " {\n " + std::to_string(n) + ";\n";
  for (size_t i = 0; i < n; ++i) {
    const XMesh::Vertex& v = mesh.vertices[i];
    out += " " + Number(v.x) + ";" + Number(v.y) + ";" + Number(v.z) + ";" +
           (i + 1 < n ? "," : ";") + "\n";
  }
  out += " " + std::to_string(faces) + ";\n";
  for (size_t f = 0; f < faces; ++f) {
    out += " 3;" + std::to_string(mesh.triangles[3 * f]) + "," +
           std::to_string(mesh.triangles[3 * f + 1]) + "," +
           std::to_string(mesh.triangles[3 * f + 2]) + ";" + (f + 1 < faces ? "," : ";") + "\n";
  }
  out += " MeshTextureCoords {\n  " + std::to_string(n) + ";\n";
  for (size_t i = 0; i < n; ++i) {
    const XMesh::Vertex& v = mesh.vertices[i];
    out += "  " + Number(v.u) + ";" + Number(v.v) + ";" + (i + 1 < n ? "," : ";") + "\n";
  }
  out += " }\n}\n";
  return out;
}

std::string ButterflyBody68() {
  // Two half ellipsoids joined at z = 0 (the tail half longer), 12 segments around: a convex
  // body. u runs around from the back (-y), v from the head (v 0) to the tail (v 1).
  constexpr double kTail = 22.0, kHead = 14.0, kRx = 4.0, kRy = 4.5;
  constexpr int kAround = 12;
  const double rings[] = {-20.0, -16.0, -11.0, -5.0, 0.0, 5.0, 9.0, 12.0};
  constexpr int kRings = sizeof rings / sizeof rings[0];
  const double h = std::sqrt(3.0) / 2.0;
  // sin and cos of k x 30 degrees, exactly rounded.
  const double sines[kAround + 1] = {0, 0.5, h, 1, h, 0.5, 0, -0.5, -h, -1, -h, -0.5, 0};
  const double cosines[kAround + 1] = {1, h, 0.5, 0, -0.5, -h, -1, -h, -0.5, 0, 0.5, h, 1};
  XMesh mesh;
  mesh.name = "ButterflyBody";
  mesh.comment =
      "The butterfly's body: convex, 36 long along z (head at +z), 8 wide, 9 high; u runs around\n"
      "from the back (-y), v from the head (0) to the tail (1). Made by assetgen (body68).";
  auto v = [&](double z) { return (kHead - z) / (kHead + kTail); };
  for (int i = 0; i < kRings; ++i) {
    const double z = rings[i];
    const double t = z < 0.0 ? z / kTail : z / kHead;
    const double r = std::sqrt(1.0 - t * t);
    for (int k = 0; k <= kAround; ++k)
      mesh.vertices.push_back({kRx * r * sines[k], -kRy * r * cosines[k], z,
                               static_cast<double>(k) / kAround, v(z)});
  }
  // One pole vertex per segment, so that each keeps the segment's u.
  const int tailPole = static_cast<int>(mesh.vertices.size());
  for (int k = 0; k < kAround; ++k)
    mesh.vertices.push_back({0.0, 0.0, -kTail, (k + 0.5) / kAround, 1.0});
  const int headPole = static_cast<int>(mesh.vertices.size());
  for (int k = 0; k < kAround; ++k)
    mesh.vertices.push_back({0.0, 0.0, kHead, (k + 0.5) / kAround, 0.0});

  auto at = [&](int ring, int k) { return ring * (kAround + 1) + k; };
  for (int k = 0; k < kAround; ++k) {
    const double mid[3] = {sines[k] + sines[k + 1], -(cosines[k] + cosines[k + 1]), 0.0};
    const double tail[3] = {mid[0], mid[1], -1.0}, head[3] = {mid[0], mid[1], 1.0};
    AddFacing(mesh, tailPole + k, at(0, k), at(0, k + 1), tail);
    for (int i = 0; i + 1 < kRings; ++i) {
      AddFacing(mesh, at(i, k), at(i + 1, k), at(i + 1, k + 1), mid);
      AddFacing(mesh, at(i, k), at(i + 1, k + 1), at(i, k + 1), mid);
    }
    AddFacing(mesh, headPole + k, at(kRings - 1, k + 1), at(kRings - 1, k), head);
  }
  return XMeshText(mesh);
}

std::string ButterflyWing69() {
  // 40 across from the hinge, 44 along the body (z -20 .. 24): u across from the hinge, v from
  // the front edge (+z) back.
  XMesh mesh;
  mesh.name = "ButterflyWing";
  mesh.comment =
      "A butterfly wing: a flat quad in the XZ plane from the hinge line x = 0 to x = 40,\n"
      "z -20 .. 24 (the front edge at +z); u 0 at the hinge, v 0 at the front edge. The wing's\n"
      "outline is the picture's alpha. Made by assetgen (wing69).";
  mesh.vertices = {{0.0, 0.0, 24.0, 0.0, 0.0},
                   {40.0, 0.0, 24.0, 1.0, 0.0},
                   {40.0, 0.0, -20.0, 1.0, 1.0},
                   {0.0, 0.0, -20.0, 0.0, 1.0}};
  const double up[3] = {0.0, -1.0, 0.0};
  AddFacing(mesh, 0, 1, 2, up);
  AddFacing(mesh, 0, 2, 3, up);
  return XMeshText(mesh);
}

}  // namespace assetgen
