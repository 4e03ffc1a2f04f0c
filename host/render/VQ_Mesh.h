// Geometry records on a transform frame: a vertex buffer with its primitive type and count
// (VQ_SimpleMesh) and, for indexed geometry, a 16-bit index buffer (VQ_IndexedMesh). Buffers
// are write-only and managed, so they survive a device loss.
//
// Copying a mesh copies the frame (both matrices, extra values, cull flag, child list) and
// shares the vertex buffer; the copy has no animation controller of its own (the controller
// belongs to the frame that made it and is deleted with it).
#pragma once

#include <algorithm>
#include <cstdint>

#include "gfx/Device.h"
#include "host/render/DX_V.h"
#include "host/render/VQ_VertexBuffer.h"
#include "scene/frames/VQ_Frame.h"
#include "scene/resources/ResourceDevice.h"

// Copies what a frame copy carries: matrices, extra values, cull flag and children.
inline void CopyFrameFields(VQ_Frame& to, const VQ_Frame& from) {
  to.world = from.world;
  to.local = from.local;
  std::copy(std::begin(from.extra), std::end(from.extra), std::begin(to.extra));
  to.cullFlag = from.cullFlag;
  to.children = from.children;
}

template <class V>
class VQ_SimpleMesh : public VQ_Frame {
 public:
  using Vertex = V;

  VQ_SimpleMesh() = default;
  VQ_SimpleMesh(const VQ_SimpleMesh& other)
      : vertices(other.vertices),
        primitiveType(other.primitiveType),
        primitiveCount(other.primitiveCount) {
    CopyFrameFields(*this, other);
    vertices.lockPointer = nullptr;
  }
  VQ_SimpleMesh& operator=(const VQ_SimpleMesh& other) {
    if (this == &other) return *this;
    CopyFrameFields(*this, other);
    vertices.Release();
    vertices.buffer = other.vertices.buffer;
    vertices.vertexCount = other.vertices.vertexCount;
    primitiveType = other.primitiveType;
    primitiveCount = other.primitiveCount;
    return *this;
  }
  ~VQ_SimpleMesh() { vertices.Release(); }

  // A write-only managed buffer of count vertices; triangle list, no primitives yet.
  void CreateVertexBuffer(int count) {
    vertices.Create(count, gfx::kUsageWriteOnly, gfx::Pool::Managed);
    primitiveCount = 0;
    primitiveType = static_cast<int>(gfx::PrimitiveType::TriangleList);
  }
  // Format, stream 0 and a non-indexed draw of primitiveCount primitives from vertex 0.
  void Draw(gfx::Device& device) const {
    if (!vertices.buffer || primitiveCount <= 0) return;
    vertices.Bind(device);
    device.DrawPrimitive(static_cast<gfx::PrimitiveType>(primitiveType), 0,
                         static_cast<uint32_t>(primitiveCount));
  }

  VQ_VertexBuffer<V> vertices;
  int primitiveType = static_cast<int>(gfx::PrimitiveType::TriangleStrip);
  int primitiveCount = 0;
};

template <class V>
class VQ_IndexedMesh : public VQ_SimpleMesh<V> {
 public:
  // Quads beyond this many would need indices past the 16-bit range.
  static constexpr int kMaxQuads = 65536 / 4;

  VQ_IndexedMesh() = default;
  VQ_IndexedMesh(const VQ_IndexedMesh& other)
      : VQ_SimpleMesh<V>(other),
        indexBuffer(other.indexBuffer),
        indexedPrimitiveCount(other.indexedPrimitiveCount) {}
  VQ_IndexedMesh& operator=(const VQ_IndexedMesh& other) {
    if (this == &other) return *this;
    VQ_SimpleMesh<V>::operator=(other);
    UnlockIndices();
    indexBuffer = other.indexBuffer;
    indexedPrimitiveCount = other.indexedPrimitiveCount;
    return *this;
  }
  ~VQ_IndexedMesh() {
    UnlockIndices();
    indexBuffer.Reset();
  }

  // n quads: 4n vertices and 2n indexed triangles, quad j made of the indices
  // 4j, 4j+1, 4j+2, 4j+2, 4j+1, 4j+3. Counts past the 16-bit index range are cut to it.
  void CreateQuads(int n) {
    n = std::clamp(n, 0, kMaxQuads);
    this->CreateVertexBuffer(4 * n);
    indexedPrimitiveCount = 2 * n;
    UnlockIndices();
    indexBuffer.Reset();
    gfx::Device* device = GetResourceDevice();
    if (device == nullptr || n == 0) return;
    indexBuffer = device->CreateIndexBuffer(static_cast<uint32_t>(6 * n * sizeof(uint16_t)),
                                            gfx::kUsageWriteOnly, gfx::Format::Index16,
                                            gfx::Pool::Managed);
    if (!indexBuffer) return;
    void* data = nullptr;
    if (indexBuffer->Lock(0, 0, &data, 0) != gfx::Result::Ok || data == nullptr) return;
    indexLockPointer = data;
    auto* out = static_cast<uint16_t*>(data);
    for (int j = 0; j < n; ++j) {
      const auto v = static_cast<uint16_t>(4 * j);
      const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1),
                                static_cast<uint16_t>(v + 3)};
      std::copy(std::begin(quad), std::end(quad), out + 6 * j);
    }
    UnlockIndices();
  }
  // Draws quads [first, first + count) of the layer as an indexed triangle list (count is cut
  // to the quads the buffers hold).
  void DrawQuads(gfx::Device& device, int first, int count) const {
    const int quads = indexedPrimitiveCount / 2;
    if (!indexBuffer || !this->vertices.buffer || first < 0 || first >= quads) return;
    count = std::min(count, quads - first);
    if (count <= 0) return;
    device.SetIndices(indexBuffer.Get());
    this->vertices.Bind(device);
    device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                static_cast<uint32_t>(this->vertices.vertexCount),
                                static_cast<uint32_t>(6 * first), static_cast<uint32_t>(2 * count));
  }

  gfx::Ptr<gfx::IndexBuffer> indexBuffer;
  int indexedPrimitiveCount = 0;
  void* indexLockPointer = nullptr;

 private:
  void UnlockIndices() {
    if (indexLockPointer == nullptr) return;
    indexLockPointer = nullptr;
    indexBuffer->Unlock();
  }
};
