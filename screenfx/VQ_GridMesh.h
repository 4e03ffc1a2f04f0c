// The indexed grid the shader effects draw on: (columns + 1) x (rows + 1) XYZ,TEX1 vertices in
// a managed buffer and the index buffer of a VQ_GridIndices for that vertex grid (drawn indexed
// only: the non-indexed primitive count stays 0). Copies share both buffers.
#pragma once

#include "host/render/DX_V.h"
#include "host/render/VQ_Mesh.h"

class VQ_GridMesh : public VQ_IndexedMesh<DX_V::PT> {
 public:
  // A grid of columns x rows cells: new vertex and index buffers (the old ones released).
  void SetGrid(int columns, int rows);
  // A new vertex buffer of count vertices; triangle list, no non-indexed primitives.
  void CreateVertices(int count);
  // Writes every vertex, row i from c0 + (c2 - c0) i / rows to c1 + (c3 - c1) i / rows, vertex
  // (i, j) at j + i (columns + 1) = L + (R - L) j / columns, for x, y, z, u and v. Nothing when
  // there is no buffer or it does not lock.
  void FillFromCorners(const DX_V::PT& c0, const DX_V::PT& c1, const DX_V::PT& c2,
                       const DX_V::PT& c3);

  int columns = 0;
  int rows = 0;
};
