// A mesh with its texture and instance frames (see VQ_MeshEntry.h).
#include "sprites/mesh/VQ_MeshEntry.h"

#include "host/render/VQ_Mesh.h"
#include "scene/resources/VQ_DocResManager.h"

// Bundles a mesh, its texture and the frames to draw it at, and copies them field by field.
// LoadFromLinks fetches picture and mesh from the resource manager and hands the mesh to
// SetMeshData, which also puts the bounding sphere into the frame.
VQ_MeshEntry::VQ_MeshEntry(const VQ_MeshEntry& other)
    : mesh(other.mesh), texture(other.texture), alpha(other.alpha), instances(other.instances) {
  CopyFrameFields(frame, other.frame);
}

VQ_MeshEntry& VQ_MeshEntry::operator=(const VQ_MeshEntry& other) {
  if (this == &other) return *this;
  mesh = other.mesh;
  CopyFrameFields(frame, other.frame);
  texture = other.texture;
  alpha = other.alpha;
  instances = other.instances;
  return *this;
}

void VQ_MeshEntry::SetMeshData(const VQ_MeshData& data) {
  mesh = data;
  frame.extra[0] = data.radius;
  frame.extra[1] = data.center[0];
  frame.extra[2] = data.center[1];
  frame.extra[3] = data.center[2];
}

// Alpha and instances are left alone, so a picture can be exchanged after the frames have been
// placed.
void VQ_MeshEntry::LoadFromLinks(const VQ_FileLink3& meshLink, const VQ_FileLink3& pictureLink) {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  texture = VQ_Texture(manager->GetTextures(pictureLink).CurrentFrame());
  SetMeshData(manager->GetMesh(meshLink, VQ_MeshData::kStride));
}

void ResizeMeshEntries(std::vector<VQ_MeshEntry>& entries) { entries.resize(2); }
