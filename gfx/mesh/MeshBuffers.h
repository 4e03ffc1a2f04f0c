// A loaded mesh in device buffers, as the engine draws meshes: a write-only managed vertex
// buffer of vertex format 0x112 (stride 32) and a write-only managed 16-bit index buffer of a
// triangle list, with the counts and the bounding sphere.
#pragma once

#include <span>
#include <string>

#include "gfx/Device.h"
#include "gfx/mesh/XMesh.h"

namespace gfx {

struct MeshBuffers {
  Ptr<VertexBuffer> vertices;
  Ptr<IndexBuffer> indices;
  uint32_t vertex_count = 0;
  uint32_t face_count = 0;
  base::Vec3 center;
  float radius = 0;

  bool Empty() const { return face_count == 0; }
};

// Fills device buffers from a loaded mesh; an empty mesh gives an empty record.
MeshBuffers UploadMesh(Device& device, const MeshData& mesh, std::string* error = nullptr);

// Loads an X file from memory into device buffers. A broken, refused or missing mesh gives an
// empty record and one log line naming it.
MeshBuffers LoadMeshBuffers(Device& device, std::span<const uint8_t> bytes,
                            const std::string& name, std::string* error = nullptr);

}  // namespace gfx
