// Meshes from X files (text, binary and compressed), in the form every mesh of the engine has:
// all frames collapsed into one triangle list with their transforms applied, left-handed
// (Direct3D space, as in the file), vertices XYZ|NORMAL|TEX1 (stride 32) with normals computed
// here, in vertex-cache order, 16-bit indices, and the bounding sphere. Materials, animation and
// skinning are not kept. A broken, refused or missing file gives an empty mesh and a reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Math.h"

namespace gfx {

// One vertex of vertex format 0x112 (XYZ | NORMAL | TEX1).
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(MeshVertex) == 32, "vertex format 0x112 has a stride of 32");

constexpr uint32_t kMeshFvf = 0x112;

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangle list, clockwise front faces
  base::Vec3 center;              // bounding sphere: the mean of the vertices ...
  float radius = 0;               // ... and the largest distance from it

  bool Empty() const { return indices.empty(); }
  uint32_t FaceCount() const { return uint32_t(indices.size() / 3); }
};

// Loads an X file from memory. On failure the mesh is empty and *error says why.
MeshData LoadXMesh(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Reads a whole file and loads it; a missing file is an error like a broken one.
MeshData LoadXMeshFile(const std::string& path, std::string* error = nullptr);

// Prepares an X file for the importer, which sizes its arrays from the counts in the file
// without looking at what follows (a 40-byte file declaring a billion vertices would make it
// allocate and clear gigabytes). Compressed files are inflated here; text has its negative
// integer literals written as floats (the importer would read "-1" as a count of 4294967295);
// every count is checked against the bytes that could fill it. On success *out holds the bytes
// to import (plain text or binary) and the result is empty; else the result says why.
std::string PrepareXFile(std::span<const uint8_t> bytes, std::vector<uint8_t>* out);

}  // namespace gfx
