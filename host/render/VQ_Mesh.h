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
  // Quads one 16-bit index buffer addresses: 65536 vertices. Larger layers draw in chunks of
  // this many quads, chunk k with base vertex 65536 k, all through the same index buffer.
  static constexpr int kChunkQuads = 65536 / 4;
  // The smallest layer ReserveQuads makes, so that small counts do not rebuild every frame.
  static constexpr int kMinReserve = 64;
  // The most quads whose vertices fit a buffer of 32-bit size.
  static constexpr int kMaxQuads = static_cast<int>(0xFFFFFFFFu / (4 * sizeof(V)));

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

  // The quads the layer holds (its capacity).
  int QuadCapacity() const { return indexedPrimitiveCount / 2; }

  // n quads: 4n vertices and 2n indexed triangles, quad j made of the indices
  // 4j, 4j+1, 4j+2, 4j+2, 4j+1, 4j+3 relative to its chunk's base vertex. The index buffer
  // holds min(n, kChunkQuads) quads; both buffers are replaced. Negative counts give an empty
  // layer, counts past kMaxQuads are cut to it.
  void CreateQuads(int n) {
    n = std::clamp(n, 0, kMaxQuads);
    this->CreateVertexBuffer(4 * n);
    indexedPrimitiveCount = 2 * n;
    UnlockIndices();
    indexBuffer.Reset();
    WriteIndices(std::min(n, kChunkQuads));
  }

  // Makes room for at least n quads: when the layer holds fewer, its vertex buffer is rebuilt
  // for max(n, 2 x capacity, kMinReserve) quads (its contents are lost) and the index buffer
  // only when it covers fewer than min(capacity, kChunkQuads) quads. A layer never shrinks.
  // True when the buffers were rebuilt.
  bool ReserveQuads(int n) {
    const int capacity = QuadCapacity();
    if (n <= capacity) return false;
    const int grown =
        std::min(std::max({n, capacity > kMaxQuads / 2 ? kMaxQuads : 2 * capacity, kMinReserve}),
                 kMaxQuads);
    if (grown <= capacity) return false;
    this->CreateVertexBuffer(4 * grown);
    indexedPrimitiveCount = 2 * grown;
    const int indexed = std::min(grown, kChunkQuads);
    if (IndexedQuads() < indexed) {
      UnlockIndices();
      indexBuffer.Reset();
      WriteIndices(indexed);
    }
    return true;
  }

  // Vertices of quads [first, first + count), locked alone (only they reach the device at
  // Unlock); null when the range is not inside the layer or the buffer cannot be locked.
  V* LockQuads(int first, int count) {
    if (first < 0 || count <= 0 || first > QuadCapacity() - count) return nullptr;
    return this->vertices.LockRange(4 * first, 4 * count);
  }

  // Draws quads [first, first + count) of the layer as indexed triangle lists (count is cut to
  // the quads the buffers hold), one draw per 16-bit chunk the range touches.
  void DrawQuads(gfx::Device& device, int first, int count) const {
    const int quads = std::min(QuadCapacity(), this->vertices.vertexCount / 4);
    if (!indexBuffer || !this->vertices.buffer || first < 0 || first >= quads) return;
    count = std::min(count, quads - first);
    if (count <= 0) return;
    device.SetIndices(indexBuffer.Get());
    this->vertices.Bind(device);
    const int end = first + count;
    for (int chunk = first / kChunkQuads; chunk * kChunkQuads < end; ++chunk) {
      const int chunkFirst = chunk * kChunkQuads;
      const int from = std::max(first, chunkFirst);
      const int to = std::min(end, chunkFirst + kChunkQuads);
      const int chunkVertices = 4 * (std::min(quads, chunkFirst + kChunkQuads) - chunkFirst);
      device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 4 * chunkFirst, 0,
                                  static_cast<uint32_t>(chunkVertices),
                                  static_cast<uint32_t>(6 * (from - chunkFirst)),
                                  static_cast<uint32_t>(2 * (to - from)));
    }
  }

  gfx::Ptr<gfx::IndexBuffer> indexBuffer;
  int indexedPrimitiveCount = 0;
  void* indexLockPointer = nullptr;

 private:
  // Quads the index buffer covers.
  int IndexedQuads() const {
    return indexBuffer ? static_cast<int>(indexBuffer->Size() / (6 * sizeof(uint16_t))) : 0;
  }
  // A new managed 16-bit index buffer for n quads of one chunk (nothing for n = 0 or without a
  // device; left unwritten when it cannot be locked).
  void WriteIndices(int n) {
    gfx::Device* device = GetResourceDevice();
    if (device == nullptr || n <= 0) return;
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
  void UnlockIndices() {
    if (indexLockPointer == nullptr) return;
    indexLockPointer = nullptr;
    indexBuffer->Unlock();
  }
};
