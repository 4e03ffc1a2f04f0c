// The water ring's simulation: a height field on a grid of vertices in which drops start rings
// of waves, turned every step into a lit triangle-strip mesh whose texture coordinates come
// from refracting the view ray at the surface and meeting a sphere below it.
//
// The grid is columns x rows vertices (even counts, at most 65536 vertices) over a world of
// w x h units centred on the origin in the x-z plane. Both buffers are default-pool: the ring
// releases them when the device is lost and makes them again after the reset; while a surface
// has none, Step and Draw do nothing.
//
// The refraction table belongs to the process: built once, on first use, by whichever thread
// gets there first (a loader thread may build it while the UI thread draws another ring).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "gfx/Device.h"

// XYZ, normal, colour and one texture-coordinate pair (FVF XYZ|NORMAL|DIFFUSE|TEX1, 36 bytes).
struct VQ_RingVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
  float u, v;
  static constexpr uint32_t kFVF =
      gfx::kFvfXyz | gfx::kFvfNormal | gfx::kFvfDiffuse | gfx::kFvfTex1;
};
static_assert(sizeof(VQ_RingVertex) == 36);

// For the cosine c = i / 256 between the view ray and the normal: the refracted ray is
// (a N + L) b; the colour is black with alpha (255 - i)^3 >> 16.
struct VQ_RefractionEntry {
  float a = 0.0f;
  float b = 0.0f;
  uint32_t color = 0;
};

class VQ_RippleSurface {
 public:
  static constexpr int kMinSide = 4;
  static constexpr int kMaxSide = 16384;
  static constexpr int kMaxVertices = 65536;
  // Damping of 1 or more, or a height scale of 6 (1 + damping) or more, makes the field grow
  // without end; the step uses at most these.
  static constexpr float kMaxDamping = 0.999f;
  static constexpr float kMaxScaleFactor = 5.95f;

  VQ_RippleSurface() = default;
  VQ_RippleSurface(const VQ_RippleSurface&) = delete;
  VQ_RippleSurface& operator=(const VQ_RippleSurface&) = delete;

  // The grid for a world of w x h with row factor fr and column factor fc: columns
  // trunc(128 fc), rows trunc(h / w columns fr), each clamped to 4..16384 (NaN as 4) and made
  // even; past 65536 vertices the columns become 65536 div rows, made even.
  static void GridSize(double w, double h, double fr, double fc, int& columns, int& rows);
  // The spiral strip over a columns x rows grid: exactly 2 x columns x rows 16-bit indices.
  static std::vector<uint16_t> SpiralIndices(int columns, int rows);
  // The damping and height scale a step uses: at most 0.999, and at most 5.95 (1 + damping).
  static float StableDamping(float damping);
  static float StableHeightScale(float heightScale, float damping);
  // Entry j of the refraction table (below 0: entry 0; above 255: entry 255).
  static VQ_RefractionEntry Refraction(int j);

  // A new grid (field zeroed), its buffers made again (without a device: none).
  void SetSize(float width, float height, float rowFactor, float columnFactor);
  bool CreateBuffers();
  void ReleaseBuffers();
  bool HasBuffers() const { return indices_ && vertices_; }

  // One drop at a random inner vertex (base::Rand: column, then row); none on a grid with
  // fewer than three columns or rows.
  void Drop();
  // The four simulation sub-steps.
  void Simulate();
  // The simulation and the vertex pass for the eye position; nothing without buffers.
  void Step(base::Vec3 eye);
  // The vertex pass into `out` (vertexCount vertices).
  void WriteVertices(base::Vec3 eye, VQ_RingVertex* out) const;
  gfx::Result Draw(gfx::Device& device) const;

  float Height(int column, int row) const { return field[Index(column, row)].height; }
  float Velocity(int column, int row) const { return field[Index(column, row)].velocity; }
  size_t Index(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
  }

  struct Cell {
    float height = 0.0f;
    float velocity = 0.0f;
  };
  float w = 1.0f, h = 1.0f;
  float invW = 1.0f, invH = 1.0f;
  float mean = 0.0f;
  int indexCount = 32;
  int vertexCount = 16;
  std::vector<Cell> field = std::vector<Cell>(16);
  int columns = 4, rows = 4;
  float heightScale = 1.0f;
  float dropStrength = 0.5f;
  float damping = 0.99f;
  float refractionDepth = 0.2f;

 private:
  gfx::Ptr<gfx::IndexBuffer> indices_;
  gfx::Ptr<gfx::VertexBuffer> vertices_;
};
