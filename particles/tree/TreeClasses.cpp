// The particle-tree classes' registration.
#include "particles/tree/TreeClasses.h"

#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "particles/tree/ZQK_PSTree_Leaf.h"
#include "particles/tree/ZQK_PSTree_Root.h"

// Makes the tree classes creatable by name. ReadTreeObject searches the tree registry filled here,
// so a class missing from it ends the load of a tree that holds one, and each string must match
// the name that the class writes at the head of its record.
void RegisterTreeClasses() {
  auto& tree = ParticleTreeRegistry();
  RegisterClass<ZQK_PSTree_Leaf, ZQK_IOF_Item>(tree, u"ZQK_PSTree_Leaf");
  RegisterClass<ZQK_PSTree_Trace, ZQK_IOF_Item>(tree, u"ZQK_PSTree_Trace");
  RegisterClass<ZQK_PSTree_Stem, ZQK_IOF_Item>(tree, u"ZQK_PSTree_Stem");
  RegisterClass<ZQK_PartyBalloon, ZQK_IOF_Item>(tree, u"ZQK_PartyBalloon");
  RegisterClass<ZQK_PSGeometry_Point, ZQK_IOF_Item>(tree, u"ZQK_PSGeometry_Point");
  RegisterClass<ZQK_PSGeometry_Trace, ZQK_IOF_Item>(tree, u"ZQK_PSGeometry_Trace");
  RegisterClass<ZQK_PSGeomEmit_Point, ZQK_IOF_Item>(tree, u"ZQK_PSGeomEmit_Point");
  RegisterClass<ZQK_PSGeometry_Swarm, ZQK_IOF_Item>(tree, u"ZQK_PSGeometry_Swarm");
  RegisterClass<ZQK_PSGeomEmit_Sector, ZQK_IOF_Item>(tree, u"ZQK_PSGeomEmit_Sector");
  RegisterClass<ZQK_PSGeomEmit_Rect, ZQK_IOF_Item>(tree, u"ZQK_PSGeomEmit_Rect");
  RegisterClass<ZQK_PSGeomEmit_Stream, ZQK_IOF_Item>(tree, u"ZQK_PSGeomEmit_Stream");
  // These two go to the scene-object registry, so ReadTreeObject does not find them as a node or
  // geometry inside a tree.
  RegisterClass<ZQK_PSTree_Root>(SceneObjectRegistry(), u"ZQK_PSTree_Root");
  RegisterClass<ZQK_PtclSysPreset>(SceneObjectRegistry(), u"ZQK_PtclSysPreset");
}
