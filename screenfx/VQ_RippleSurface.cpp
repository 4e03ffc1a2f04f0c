// The water ring's simulation (see VQ_RippleSurface.h).
#include "screenfx/VQ_RippleSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/Random.h"
#include "scene/resources/ResourceDevice.h"

namespace {

constexpr int kTableSize = 256;

// 256 copies of entry 0, then the 256 entries: an index down to -256 needs no check.
std::array<VQ_RefractionEntry, 2 * kTableSize> BuildRefractionTable() {
  std::array<VQ_RefractionEntry, 2 * kTableSize> table{};
  for (int i = 0; i < kTableSize; ++i) {
    const float c = static_cast<float>(i) / 256.0f;
    const float t1 = std::acos(c);
    const float s1 = std::sin(t1);
    const float s2 = s1 / 1.333f;
    const float t2 = std::asin(s2);
    VQ_RefractionEntry& e = table[kTableSize + i];
    e.a = std::cos(t2) * (s1 / s2) - c;
    e.b = -(s2 / s1);
    const uint32_t k = static_cast<uint32_t>(255 - i);
    e.color = ((k * k * k) & 0xFFFF0000u) << 8;
  }
  for (int i = 0; i < kTableSize; ++i) table[i] = table[kTableSize];
  return table;
}

const std::array<VQ_RefractionEntry, 2 * kTableSize>& RefractionTable() {
  static const std::array<VQ_RefractionEntry, 2 * kTableSize> table = BuildRefractionTable();
  return table;
}

int EvenSide(double v) {
  if (std::isnan(v)) v = VQ_RippleSurface::kMinSide;
  v = std::clamp(std::trunc(v), static_cast<double>(VQ_RippleSurface::kMinSide),
                 static_cast<double>(VQ_RippleSurface::kMaxSide));
  return static_cast<int>(v) & ~1;
}

}  // namespace

void VQ_RippleSurface::GridSize(double width, double height, double fr, double fc, int& cols,
                                int& rowCount) {
  cols = EvenSide(fc * 128.0);
  rowCount = EvenSide(height / width * cols * fr);
  if (cols * rowCount > kMaxVertices) cols = (kMaxVertices / rowCount) & ~1;
}

std::vector<uint16_t> VQ_RippleSurface::SpiralIndices(int cols, int rowCount) {
  const size_t count = 2 * static_cast<size_t>(cols) * static_cast<size_t>(rowCount);
  std::vector<uint16_t> out;
  out.reserve(count);
  const int vertices = cols * rowCount;
  auto pair = [&](int r0, int c0, int r1, int c1) {
    for (int v : {r0 * cols + c0, r1 * cols + c1}) {
      if (out.size() == count) return;
      out.push_back(v >= 0 && v < vertices ? static_cast<uint16_t>(v) : 0);
    }
  };
  int top = 0, bottom = rowCount - 1, left = 0, right = cols - 1;
  while (out.size() < count) {
    if (left > right || top >= bottom) {
      out.resize(count, 0);  // the rings are used up: the rest repeats vertex 0
      break;
    }
    // Each ring is the frame of cells one cell wide around the rest: two indices for every
    // vertex on its border, so the rings of an even grid take exactly 2 x its vertex count.
    for (int c = left; c <= right; ++c) pair(top, c, top + 1, c);
    for (int r = top + 1; r <= bottom; ++r) pair(r, right, r, right - 1);
    for (int c = right - 1; c >= left; --c) pair(bottom, c, bottom - 1, c);
    for (int r = bottom - 1; r >= top + 1; --r) pair(r, left, r, left + 1);
    ++top;
    --bottom;
    ++left;
    --right;
  }
  return out;
}

float VQ_RippleSurface::StableDamping(float value) {
  return std::isnan(value) ? kMaxDamping : std::min(value, kMaxDamping);
}

float VQ_RippleSurface::StableHeightScale(float value, float dampingValue) {
  const float limit = kMaxScaleFactor * (1.0f + StableDamping(dampingValue));
  return std::isnan(value) ? limit : std::min(value, limit);
}

VQ_RefractionEntry VQ_RippleSurface::Refraction(int j) {
  return RefractionTable()[static_cast<size_t>(std::clamp(j, -kTableSize, kTableSize - 1) +
                                               kTableSize)];
}

void VQ_RippleSurface::SetSize(float width, float height, float rowFactor, float columnFactor) {
  GridSize(width, height, rowFactor, columnFactor, columns, rows);
  vertexCount = columns * rows;
  indexCount = 2 * vertexCount;
  w = width;
  h = height;
  invW = 1.0f / width;
  invH = 1.0f / height;
  field.assign(static_cast<size_t>(vertexCount), Cell{});
  ReleaseBuffers();
  CreateBuffers();
}

bool VQ_RippleSurface::CreateBuffers() {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return false;
  RefractionTable();
  const std::vector<uint16_t> spiral = SpiralIndices(columns, rows);
  const uint32_t indexBytes = static_cast<uint32_t>(spiral.size() * sizeof(uint16_t));
  gfx::Ptr<gfx::IndexBuffer> ib =
      device->CreateIndexBuffer(indexBytes, 0, gfx::Format::Index16, gfx::Pool::Default);
  if (!ib) return false;
  void* data = nullptr;
  if (ib->Lock(0, 0, &data, 0) != gfx::Result::Ok || data == nullptr) return false;
  std::memcpy(data, spiral.data(), indexBytes);
  ib->Unlock();
  gfx::Ptr<gfx::VertexBuffer> vb = device->CreateVertexBuffer(
      static_cast<uint32_t>(vertexCount) * sizeof(VQ_RingVertex), gfx::kUsageDynamic,
      VQ_RingVertex::kFVF, gfx::Pool::Default);
  if (!vb) return false;
  indices_ = ib;
  vertices_ = vb;
  return true;
}

void VQ_RippleSurface::ReleaseBuffers() {
  indices_ = nullptr;
  vertices_ = nullptr;
}

void VQ_RippleSurface::Drop() {
  if (columns < 3 || rows < 3) return;
  const int c = base::Rand() % (columns - 2) + 1;
  const int r = base::Rand() % (rows - 2) + 1;
  const float s = dropStrength;
  field[Index(c, r)].velocity -= 0.25f * s;
  for (auto [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
    field[Index(c + dc, r + dr)].velocity -= 0.125f * s;
  for (auto [dc, dr] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
    field[Index(c + dc, r + dr)].velocity -= 0.0625f * s;
}

void VQ_RippleSurface::Simulate() {
  const float d = StableDamping(damping);
  const float scale = StableHeightScale(heightScale, damping);
  const size_t stride = static_cast<size_t>(columns);
  for (int pass = 0; pass < 4; ++pass) {
    mean = 0.0f;
    for (int r = 0; r < rows; ++r) {
      Cell* row = &field[Index(0, r)];
      const bool edgeRow = r == 0 || r == rows - 1;
      for (int c = 0; c < columns; ++c) {
        Cell& cell = row[c];
        if (edgeRow || c == 0 || c == columns - 1) {
          cell = Cell{};
        } else {
          // Inner vertices: every neighbour is inside the grid.
          const Cell* up = &cell - stride;
          const Cell* down = &cell + stride;
          const float corners = up[-1].height + up[1].height + down[-1].height + down[1].height;
          const float edges = up->height + down->height + (&cell)[-1].height + (&cell)[1].height;
          const float a = corners / 12.0f + edges / 6.0f;
          cell.velocity = (a - cell.height) * 0.25f + d * cell.velocity;
        }
        mean += cell.height + cell.velocity;
      }
    }
    mean /= static_cast<float>(vertexCount);
    for (Cell& cell : field) cell.height = cell.height + cell.velocity * scale - mean;
  }
}

void VQ_RippleSurface::Step(base::Vec3 eye) {
  if (!HasBuffers()) return;
  Simulate();
  void* data = nullptr;
  if (vertices_->Lock(0, 0, &data, 0) != gfx::Result::Ok || data == nullptr) return;
  WriteVertices(eye, static_cast<VQ_RingVertex*>(data));
  vertices_->Unlock();
}

void VQ_RippleSurface::WriteVertices(base::Vec3 eye, VQ_RingVertex* out) const {
  const float k = refractionDepth;
  const float dz = h / static_cast<float>(rows - 1);
  const float dx = w / static_cast<float>(columns - 1);
  // Neighbours wrap around the grid.
  for (int r = 0; r < rows; ++r) {
    const float z = -h * 0.5f + static_cast<float>(r) * dz;
    const int ru = r == 0 ? rows - 1 : r - 1, rd = r == rows - 1 ? 0 : r + 1;
    for (int c = 0; c < columns; ++c) {
      const float x = -w * 0.5f + static_cast<float>(c) * dx;
      const int cl = c == 0 ? columns - 1 : c - 1, cr = c == columns - 1 ? 0 : c + 1;
      const float height = Height(c, r);
      VQ_RingVertex& v = out[Index(c, r)];
      v.x = x;
      v.y = height;
      v.z = z;
      const float px = (Height(cl, ru) + Height(cl, r) + Height(cl, rd)) -
                       (Height(cr, ru) + Height(cr, r) + Height(cr, rd));
      const float pz = (Height(cl, ru) + Height(c, ru) + Height(cr, ru)) -
                       (Height(cl, rd) + Height(c, rd) + Height(cr, rd));
      const base::Vec3 n = base::Vec3Normalize({px, 1.0f, pz});
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      const base::Vec3 l = base::Vec3Normalize({eye.x - x, eye.y - height, eye.z - z});
      const VQ_RefractionEntry e = Refraction(base::RoundToInt(base::Vec3Dot(l, n) * 255.0f));
      v.color = e.color;
      const base::Vec3 ray{(e.a * n.x + l.x) * e.b, (e.a * n.y + l.y) * e.b,
                           (e.a * n.z + l.z) * e.b};
      const float y = height - 20.0f;
      const float b = 2.0f * (ray.y * y + ray.x * x + ray.z * z);
      const float c4 = 4.0f * (y * y + x * x + z * z - 1225.0f);
      // A ray that misses the sphere meets it where it passes closest.
      const float disc = std::max(b * b - c4, 0.0f);
      const float d = (std::sqrt(disc) - b) * 0.5f * k;
      v.u = (1.0f - 0.05f * k) * ((ray.x * d + x) / w) + 0.5f;
      v.v = (1.0f - 0.05f * k) * ((ray.z * d + z) / h) + 0.5f;
    }
  }
}

gfx::Result VQ_RippleSurface::Draw(gfx::Device& device) const {
  if (!HasBuffers()) return gfx::Result::Ok;
  device.SetFVF(VQ_RingVertex::kFVF);
  device.SetStreamSource(0, vertices_.Get(), 0, sizeof(VQ_RingVertex));
  device.SetIndices(indices_.Get());
  return device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 0,
                                     static_cast<uint32_t>(vertexCount), 0,
                                     static_cast<uint32_t>(indexCount - 2));
}
