// One mesh as the engine draws it: managed vertex and index buffers of position, normal and one
// texture coordinate pair (32 bytes a vertex), 16-bit indices, three per face, and the bounding
// sphere. Copies share both buffers. An empty record (no buffers, counts 0) stands for a mesh
// that is missing or could not be read; callers draw nothing for it.
#pragma once

#include <cstdint>

#include "gfx/Resource.h"

struct VQ_MeshData {
  static constexpr uint32_t kStride = 32;

  gfx::Ptr<gfx::VertexBuffer> vertices;
  gfx::Ptr<gfx::IndexBuffer> indices;
  int vertexCount = 0;
  int faceCount = 0;
  float radius = 0.0f;
  float center[3] = {0.0f, 0.0f, 0.0f};

  bool IsEmpty() const { return vertexCount == 0; }
};
