// A vertex buffer of one vertex layout with its count and, while locked, the memory the
// writers fill. Creation results are not reported: a buffer that could not be made stays null,
// and a later Lock() yields no memory, so every writer returns without writing.
#pragma once

#include <cstdint>
#include <limits>

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"

template <class V>
class VQ_VertexBuffer {
 public:
  static constexpr uint32_t kStride = sizeof(V);

  // Releases the old buffer, keeps the count and makes count x stride bytes with the layout's
  // format (nothing for a count below 1 or one whose size does not fit 32 bits).
  void Create(int count, uint32_t usage, gfx::Pool pool) {
    Release();
    vertexCount = count;
    gfx::Device* device = GetResourceDevice();
    if (device == nullptr || count <= 0 ||
        static_cast<uint64_t>(count) * kStride > std::numeric_limits<uint32_t>::max()) {
      return;
    }
    buffer = device->CreateVertexBuffer(static_cast<uint32_t>(count) * kStride, usage, V::kFVF,
                                        pool);
  }
  // The whole buffer's memory, or null when there is no buffer or it cannot be locked.
  V* Lock() {
    if (lockPointer != nullptr) return static_cast<V*>(lockPointer);
    if (!buffer) return nullptr;
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data, 0) != gfx::Result::Ok) return nullptr;
    lockPointer = data;
    return static_cast<V*>(data);
  }
  // Vertices [first, first + count) alone (only they reach the device at Unlock); null when
  // the range is not inside the buffer or it cannot be locked. While a lock is open the range
  // is taken from it.
  V* LockRange(int first, int count) {
    if (first < 0 || count <= 0 || first > Capacity() - count) return nullptr;
    if (lockPointer != nullptr) return static_cast<V*>(lockPointer) + first;
    void* data = nullptr;
    if (buffer->Lock(static_cast<uint32_t>(first) * kStride, static_cast<uint32_t>(count) * kStride,
                     &data, 0) != gfx::Result::Ok ||
        data == nullptr) {
      return nullptr;
    }
    lockPointer = static_cast<V*>(data) - first;
    return static_cast<V*>(data);
  }
  void Unlock() {
    if (lockPointer == nullptr) return;
    lockPointer = nullptr;
    buffer->Unlock();
  }
  void Release() {
    Unlock();
    buffer.Reset();
  }
  // Format and stream 0 for a draw.
  void Bind(gfx::Device& device) const {
    device.SetFVF(V::kFVF);
    device.SetStreamSource(0, buffer.Get(), 0, kStride);
  }
  // The vertices a buffer holds (0 without one).
  int Capacity() const { return buffer ? static_cast<int>(buffer->Size() / kStride) : 0; }

  gfx::Ptr<gfx::VertexBuffer> buffer;
  void* lockPointer = nullptr;
  int vertexCount = 0;
};
