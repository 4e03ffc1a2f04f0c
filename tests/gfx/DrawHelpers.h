// Vertex structs for the vertex formats the tests draw, laid out as their FVF codes say.
#pragma once

#include <cstdint>

namespace gfx {

struct RhwColorVertex {  // 0x44
  float x, y, z, rhw;
  uint32_t color;
};
struct RhwColorTexVertex {  // 0x144
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
struct RhwTexVertex {  // 0x104
  float x, y, z, rhw;
  float u, v;
};
struct ColorVertex {  // 0x42
  float x, y, z;
  uint32_t color;
};
struct TexVertex {  // 0x102
  float x, y, z, u, v;
};
struct NormalTexVertex {  // 0x112
  float x, y, z, nx, ny, nz, u, v;
};
struct ColorTexVertex {  // 0x142
  float x, y, z;
  uint32_t color;
  float u, v;
};
struct NormalColorTexVertex {  // 0x152
  float x, y, z, nx, ny, nz;
  uint32_t color;
  float u, v;
};
struct Tex2Vertex {  // 0x202
  float x, y, z, u0, v0, u1, v1;
};
struct PositionVertex {  // 0x2
  float x, y, z;
};
struct NormalVertex {  // 0x12
  float x, y, z, nx, ny, nz;
};
struct NormalColorVertex {  // 0x52
  float x, y, z, nx, ny, nz;
  uint32_t color;
};

}  // namespace gfx
