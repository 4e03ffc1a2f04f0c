// Meshes into device buffers.
#include "gfx/mesh/MeshBuffers.h"

#include <cstring>

#include "gfx/image/AssetLog.h"

namespace gfx {

// Copies a mesh into a vertex and an index buffer, either straight from loaded data or from the
// bytes of an X file. The result is filled in only after both copies succeed, so every failure
// returns a record whose Empty() is true, and LoadMeshBuffers relies on that to decide whether to
// log.
MeshBuffers UploadMesh(Device& device, const MeshData& mesh, std::string* error) {
  MeshBuffers out;
  if (mesh.Empty()) {
    if (error) *error = "empty mesh";
    return out;
  }
  const uint32_t vb_size = uint32_t(mesh.vertices.size() * sizeof(MeshVertex));
  const uint32_t ib_size = uint32_t(mesh.indices.size() * sizeof(uint16_t));
  Result result = Result::Ok;
  Ptr<VertexBuffer> vb =
      device.CreateVertexBuffer(vb_size, kUsageWriteOnly, 0, Pool::Managed, &result);
  // Skipped when the vertex buffer failed, so result still holds that first error.
  Ptr<IndexBuffer> ib = vb ? device.CreateIndexBuffer(ib_size, kUsageWriteOnly, Format::Index16,
                                                      Pool::Managed, &result)
                           : nullptr;
  void* data = nullptr;
  if (!vb || !ib || Failed(vb->Lock(0, 0, &data, 0))) {
    if (error) *error = std::string("buffer creation failed: ") + ResultName(result);
    return out;
  }
  std::memcpy(data, mesh.vertices.data(), vb_size);
  vb->Unlock();
  // The vertex buffer is already unlocked here, so this early return leaves no lock open.
  if (Failed(ib->Lock(0, 0, &data, 0))) {
    if (error) *error = "index buffer cannot be locked";
    return out;
  }
  std::memcpy(data, mesh.indices.data(), ib_size);
  ib->Unlock();
  out.vertices = std::move(vb);
  out.indices = std::move(ib);
  out.vertex_count = uint32_t(mesh.vertices.size());
  out.face_count = mesh.FaceCount();
  out.center = mesh.center;
  out.radius = mesh.radius;
  return out;
}

MeshBuffers LoadMeshBuffers(Device& device, std::span<const uint8_t> bytes,
                            const std::string& name, std::string* error) {
  std::string why;
  MeshBuffers out;
  const MeshData mesh = LoadXMesh(bytes, &why);
  // Skipped for an empty mesh, which keeps the loader's reason in why from being overwritten by
  // "empty mesh".
  if (!mesh.Empty()) out = UploadMesh(device, mesh, &why);
  if (out.Empty()) {
    AssetLog("mesh " + name + ": " + why);
    if (error) *error = why;
  }
  return out;
}

}  // namespace gfx
