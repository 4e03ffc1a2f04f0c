// The render object of a particle tree: owns the running clone of the root and the quad layers
// its leaves fill and draw (one layer per leaf, in the order BuildGeometry and Render walk the
// tree). It has no light-map switch of its own: each glowing leaf switches the light map when
// it draws.
#pragma once

#include <memory>
#include <vector>

#include "particles/system/ZQK_ParticleSystemMech.h"
#include "scene/objects/VQ_ABObj.h"

class ZQK_PSTree_Root;

class ZQK_PtclSys_Mesh : public VQ_ABObj {
 public:
  // Takes over the clone (made by the root's Clone).
  explicit ZQK_PtclSys_Mesh(ZQK_PSTree_Root* clone);
  // The clone's children are cleared first (their particles go while the tree is whole), then
  // the layers, then the clone with the base.
  ~ZQK_PtclSys_Mesh() override;

  void Draw(VQ_2D_Light*) override {}
  // The root's Render.
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  // 0 while invisible or without an effect, else the sum over the root's children.
  int DrawsToLightMap() override;
  void Update(double localTime) override;

  // The layer list gets n entries (new layers empty, existing ones kept).
  void SetLayerCount(int n);
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  // Null past the layer count.
  ZQK_QuadMesh* Layer(int i);

  ZQK_PSTree_Root* const root;

 private:
  std::vector<std::unique_ptr<ZQK_QuadMesh>> layers_;
};
