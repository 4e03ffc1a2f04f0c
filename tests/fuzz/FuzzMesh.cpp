// libFuzzer target over the path a mesh embedded in a scene takes: any bytes go through the
// X-file preparation, the importer and our collapse into device buffers (VQ_MeshData on the
// recording device). Any input must end in a mesh or an empty mesh with a log line, never in a
// crash, a hang, a huge allocation or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "gfx/Device.h"
#include "platform/resources/ResourceModule.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/ResourceLoaders.h"

// The importer's text parser leaks the mesh it was building when a file ends early (inside the
// library, a few hundred bytes); only that library's leaks are ignored.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<gfx::Device> device = [] {
    gfx::PresentParams p;
    p.backBufferWidth = 16;
    p.backBufferHeight = 16;
    platform::SetResourceLogSink([](const std::string&) {});  // one line per refusal: quiet
    return gfx::Device::CreateNull(p);
  }();
  SetResourceDevice(device.get());
  VQ_MeshData mesh;
  if (LoadMeshFromMemory(std::span<const uint8_t>(data, size), VQ_MeshData::kStride, mesh) &&
      (mesh.vertexCount <= 0 || mesh.faceCount <= 0 || !mesh.vertices || !mesh.indices))
    __builtin_trap();  // a loaded mesh always has buffers and triangles
  device->GetTrace().Clear();
  SetResourceDevice(nullptr);
  return 0;
}
