// The nodes of a particle tree. Particles flow down the tree: a node receives particles from
// its parent (Spawn), its geometry derives particles from them, and a stem hands every new
// particle on to its children; a leaf draws the particles of its geometry into one quad layer
// of the tree's render object. Each node has exactly one geometry.
//
// Nodes are read with their tree and shared, with their geometries and particles, by every
// clone of it; nothing deep-copies them. Update returns the number of quad layers a subtree
// needs; BuildGeometry and Render walk the children in reverse order on one running layer
// index, so that a leaf draws the layer it filled.
#pragma once

#include <vector>

#include "particles/tree/ZQK_PtclSys_Geometry.h"
#include "scene/params/ColorParams.h"
#include "scene/resources/ResourceLoaders.h"

class ZQK_PSTree_Node;
class ZQK_PtclSys_Mesh;
class VQ_2D_Light;

// The part of a node or root that feeds its particles to a child.
class ZQK_PSTree_Node_Parent {
 public:
  virtual ~ZQK_PSTree_Node_Parent() = default;
  virtual void FeedChild(ZQK_PSTree_Node& child) = 0;
};

// Two child vectors are equal when they hold the same nodes.
template <class T>
bool ParamEquals(const std::vector<VQ_SafePtr<T>>& a, const std::vector<VQ_SafePtr<T>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i].SharesBlockWith(b[i])) return false;
  return true;
}

// An observable vector of node handles with a selected index; copies share the nodes.
template <class T>
class ZQK_SmartVectorPtr : public ZQK_SmartVector<VQ_SafePtr<T>> {
 public:
  ZQK_SmartVectorPtr() = default;
  ZQK_SmartVectorPtr(const ZQK_SmartVectorPtr&) = default;
  ZQK_SmartVectorPtr& operator=(const ZQK_SmartVectorPtr&) = default;
};

using ZQK_NodeHandle = VQ_SafePtr<ZQK_PSTree_Node>;
using ZQK_NodeVector = ZQK_SmartVectorPtr<ZQK_PSTree_Node>;

// An int32 count, then one node record per child read by class name (each appended with a
// notification); every child's parent becomes `parent`.
void ReadTreeChildren(VQ_Archive& ar, ZQK_NodeVector& children, ZQK_PSTree_Node_Parent* parent);
void WriteTreeChildren(VQ_Archive& ar, ZQK_NodeVector& children);

class ZQK_PSTree_Node : public ZQK_IOF_Item, public ZQK_PSTree_Node_Parent {
 public:
  ZQK_PSTree_Node() = default;
  ZQK_PSTree_Node(const ZQK_PSTree_Node&) = delete;
  ZQK_PSTree_Node& operator=(const ZQK_PSTree_Node&) = delete;
  // Children first, then the geometry.
  ~ZQK_PSTree_Node() override;

  // Glow-into-light-map switches the node's Render makes (0 here).
  virtual int DrawsToLightMap() { return 0; }
  // The geometry derives particles from `particle`; each new one goes to every child in order.
  virtual void Spawn(const ZQK_PtclHandle& particle);
  // A step of dt with the parent's particles; the quad layers of the subtree.
  virtual int Update(float dt, const ZQK_PtclList& parents) = 0;
  virtual void BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) = 0;
  // Draws with the tree's effect (a reference of its own, released at the end; may be null).
  virtual void Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect, VQ_2D_Light* target,
                      int* lightMapCounter) = 0;
  virtual void CreateDeviceObjects();
  // Drops the geometry's particles, then each child's.
  virtual void Clear();
  // Every particle of the geometry to child.Spawn, in order.
  void FeedChild(ZQK_PSTree_Node& child) override;

  // The body of the "ZQK_PSTree_Node" record (name, geometry, children).
  bool Read(VQ_Archive& ar, int32_t version) override;
  // The node record, header included.
  bool WriteNode(VQ_Archive& ar);
  // The pool new particles of the subtree come from.
  void SetPool(ZQK_ParticlePool* pool);
  // The geometry's particles (none without a geometry).
  const ZQK_PtclList& Particles() const;

  ZQK_PSTree_Node_Parent* parent = nullptr;
  zqk_string name;
  VQ_SafePtr<ZQK_PtclSys_Geometry> geometry;
  ZQK_NodeVector children;

 protected:
  ZQK_PtclList born_;  // the particles a call made, kept across frames
};

class ZQK_PSTree_Stem : public ZQK_PSTree_Node {
 public:
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  int DrawsToLightMap() override;
  // Emits from every parent, spawns the new particles into the children, sweeps, then the
  // children's updates with the geometry's particles.
  int Update(float dt, const ZQK_PtclList& parents) override;
  void BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) override;
  void Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect, VQ_2D_Light* target,
              int* lightMapCounter) override;
};
