// Grid index buffers.
#include "scene/frames/VQ_GridIndices.h"

#include "gfx/Device.h"
#include "scene/resources/ResourceDevice.h"

VQ_GridIndices::VQ_GridIndices(int a, int b) {
  // Exactly 65536 vertices still fit, the last index being 65535: 256 x 256 passes, 257 x 256 does
  // not. The product is taken in 64 bits so that large arguments cannot overflow int.
  if (a < 2 || b < 2 || static_cast<int64_t>(a) * b > 65536) return;
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  const int triangles = 2 * (a - 1) * (b - 1);
  indexBuffer = device->CreateIndexBuffer(static_cast<uint32_t>(triangles) * 3 * sizeof(uint16_t),
                                          gfx::kUsageWriteOnly, gfx::Format::Index16,
                                          gfx::Pool::Managed);
  if (!indexBuffer) return;
  triangleCount = triangles;
  uint16_t* out = Lock();
  if (out == nullptr) return;
  for (int j = 0; j + 1 < b; ++j) {
    for (int k = 0; k + 1 < a; ++k) {
      const int v = j * a + k;
      // With a = 3, the cell at j = 1, k = 0 has v = 3 and gets 3, 4, 6 and 6, 4, 7. Both
      // triangles share the edge v+1 to v+a and wind the same way.
      const int cell[6] = {v, v + 1, v + a, v + a, v + 1, v + a + 1};
      for (int i : cell) *out++ = static_cast<uint16_t>(i);
    }
  }
  Unlock();
}

uint16_t* VQ_GridIndices::Lock() {
  // Locking again returns the same pointer; locks are not counted, so one Unlock ends them all.
  if (lockPointer != nullptr) return static_cast<uint16_t*>(lockPointer);
  if (!indexBuffer) return nullptr;
  void* data = nullptr;
  if (indexBuffer->Lock(0, 0, &data, 0) != gfx::Result::Ok) return nullptr;
  lockPointer = data;
  return static_cast<uint16_t*>(data);
}

void VQ_GridIndices::Unlock() {
  if (lockPointer == nullptr) return;
  lockPointer = nullptr;
  indexBuffer->Unlock();
}
