// One mesh with one texture and the frames it is drawn at: what a 3D mesh object hands to the
// slide's 2D light in one draw (VQ_2D_Light::DrawMeshSubsets).
//
// The mesh's bounding sphere is kept in its frame's extra values (radius, centre x, y, z).
// Copies share the texture and the buffers; the instance frames are not owned.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_MeshData.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "screenfx/VQ_2D_Light.h"

class VQ_MeshEntry : public VQ_MeshBatch {
 public:
  VQ_MeshEntry() = default;
  VQ_MeshEntry(const VQ_MeshEntry& other);
  VQ_MeshEntry& operator=(const VQ_MeshEntry& other);

  // The mesh's buffers and counts (a triangle list of its faces) and its bounding sphere.
  void SetMeshData(const VQ_MeshData& data);
  // The picture's current frame as the texture (none when its set holds none) and the mesh
  // (32-byte vertices), both from the thread's document resource manager; nothing without one.
  void LoadFromLinks(const VQ_FileLink3& meshLink, const VQ_FileLink3& pictureLink);

  const VQ_MeshData& MeshGeometry() const override { return mesh; }
  gfx::Texture* MeshTexture() const override { return texture.Get(); }
  bool IsTransparent() const override { return alpha != 0; }
  const std::vector<VQ_Frame*>& Instances() const override { return instances; }
  const VQ_Frame& MeshFrame() const override { return frame; }

  VQ_MeshData mesh;
  VQ_Frame frame;
  VQ_Texture texture;
  uint8_t alpha = 0;
  std::vector<VQ_Frame*> instances;
};

// Exactly two entries: missing ones default, surplus ones dropped.
void ResizeMeshEntries(std::vector<VQ_MeshEntry>& entries);
