// The plain description of a quad that every quad record is filled from: four vertices of
// position (x, y, z) and texture coordinates (u, v) in triangle-strip order, corner 0
// bottom-left, 1 top-left, 2 bottom-right, 3 top-right (screen y grows downwards).
//
// Only the record is defined here, because the document's scene frame holds one; the quad
// operations belong with the quad records of the render core.
#pragma once

struct VQ_TexQuadVertex {
  float x = 0.0f, y = 0.0f, z = 1.0f;
  float u = 0.0f, v = 0.0f;
};

struct VQ_TexQuad {
  // Every position (0, 0, 1); texture coordinates (0, 1), (0, 0), (1, 1), (1, 0).
  VQ_TexQuadVertex corners[4] = {
      {0.0f, 0.0f, 1.0f, 0.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
  };
};
