// The effects' grid (see VQ_GridMesh.h).
#include "screenfx/VQ_GridMesh.h"

#include <algorithm>

#include "scene/frames/VQ_GridIndices.h"

void VQ_GridMesh::SetGrid(int columns_, int rows_) {
  columns = std::max(columns_, 0);
  rows = std::max(rows_, 0);
  CreateVertices((columns + 1) * (rows + 1));
  VQ_GridIndices indices(columns + 1, rows + 1);
  indexBuffer = indices.indexBuffer;
  indexedPrimitiveCount = indices.triangleCount;
}

void VQ_GridMesh::CreateVertices(int count) {
  vertices.Release();
  vertices.Create(count, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  primitiveType = static_cast<int>(gfx::PrimitiveType::TriangleList);
  primitiveCount = 0;
}

void VQ_GridMesh::FillFromCorners(const DX_V::PT& c0, const DX_V::PT& c1, const DX_V::PT& c2,
                                  const DX_V::PT& c3) {
  if (!vertices.buffer || vertices.vertexCount < (columns + 1) * (rows + 1)) return;
  DX_V::PT* out = vertices.Lock();
  if (out == nullptr) return;
  auto lerp = [](const DX_V::PT& a, const DX_V::PT& b, float t) {
    return DX_V::PT{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
  };
  for (int i = 0; i <= rows; ++i) {
    const float ti = rows > 0 ? static_cast<float>(i) / static_cast<float>(rows) : 0.0f;
    const DX_V::PT left = lerp(c0, c2, ti), right = lerp(c1, c3, ti);
    for (int j = 0; j <= columns; ++j) {
      const float tj = columns > 0 ? static_cast<float>(j) / static_cast<float>(columns) : 0.0f;
      out[j + i * (columns + 1)] = lerp(left, right, tj);
    }
  }
  vertices.Unlock();
}
