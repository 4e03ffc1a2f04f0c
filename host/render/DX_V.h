// The vertex layouts the engine draws with, one struct per flexible vertex format, laid out
// exactly as the device reads them (tightly packed floats and one 32-bit ARGB colour).
#pragma once

#include <cstdint>

#include "gfx/Types.h"

namespace DX_V {

// Position and colour (the border bands).
struct PC {
  float x, y, z;
  uint32_t color;
  static constexpr uint32_t kFVF = gfx::kFvfXyz | gfx::kFvfDiffuse;  // 0x42
};

// Pre-transformed position and colour (fades and overlays): x, y in target pixels.
struct TPC {
  float x, y, z, rhw;
  uint32_t color;
  static constexpr uint32_t kFVF = gfx::kFvfXyzRhw | gfx::kFvfDiffuse;  // 0x44
};

// Position and one texture coordinate pair (the 2D light's picture, grids, effect geometry).
struct PT {
  float x, y, z, u, v;
  static constexpr uint32_t kFVF = gfx::kFvfXyz | gfx::kFvfTex1;  // 0x102
};

// Position, normal and texture coordinates (3D meshes).
struct PNT {
  float x, y, z, nx, ny, nz, u, v;
  static constexpr uint32_t kFVF = gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfTex1;  // 0x112
};

// Position, colour and texture coordinates (sprites and particle layers).
struct PCT {
  float x, y, z;
  uint32_t color;
  float u, v;
  static constexpr uint32_t kFVF = gfx::kFvfXyz | gfx::kFvfDiffuse | gfx::kFvfTex1;  // 0x142
};

// Position and two texture-coordinate pairs (the glass ball and its band, the lake's water).
struct PTT {
  float x, y, z;
  float u0, v0;
  float u1, v1;
  static constexpr uint32_t kFVF = gfx::kFvfXyz | gfx::kFvfTex2;  // 0x202
};

// Pre-transformed position, colour and texture coordinates (screen quads).
struct TPCT {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
  static constexpr uint32_t kFVF = gfx::kFvfXyzRhw | gfx::kFvfDiffuse | gfx::kFvfTex1;  // 0x144
};

static_assert(sizeof(PC) == 16 && PC::kFVF == 0x42);
static_assert(sizeof(TPC) == 20 && TPC::kFVF == 0x44);
static_assert(sizeof(PT) == 20 && PT::kFVF == 0x102);
static_assert(sizeof(PNT) == 32 && PNT::kFVF == 0x112);
static_assert(sizeof(PCT) == 24 && PCT::kFVF == 0x142);
static_assert(sizeof(TPCT) == 28 && TPCT::kFVF == 0x144);
static_assert(sizeof(PTT) == 28 && PTT::kFVF == 0x202);

}  // namespace DX_V
