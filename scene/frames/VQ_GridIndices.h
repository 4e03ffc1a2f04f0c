// The index buffer of a regular grid of vertices (a per row, b rows), two triangles per cell,
// which a grid mesh takes over. Built once; the buffer is write-only and managed.
#pragma once

#include <cstdint>

#include "gfx/Resource.h"

struct VQ_GridIndices {
  // Cell (row j, column k), v = j * a + k, gets v, v+1, v+a, v+a, v+1, v+a+1. A grid with
  // fewer than two vertices in either direction, or more vertices than 16-bit indices reach,
  // gets no buffer and no triangles.
  VQ_GridIndices(int a, int b);

  // The whole buffer's memory while locked (null without a buffer).
  uint16_t* Lock();
  void Unlock();

  gfx::Ptr<gfx::IndexBuffer> indexBuffer;
  int triangleCount = 0;
  void* lockPointer = nullptr;
};
