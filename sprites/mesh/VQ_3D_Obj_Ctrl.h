// The 3D mesh objects: a number of animated copies (instances) of a mesh hierarchy over the
// slide. VQ_3D_Obj_Ctrl is the scene object the concrete kinds derive from; VQ_3DObjArray is its
// render object, which owns the instances, advances them every frame and draws each mesh entry
// through the slide's 2D light.
//
// Record "VQ_3D_Obj_Ctrl", version 1 (the version is not looked at): instance count and size
// (uint32), the picture link and the mesh link (path, key each), then the "VQ_ViewObjCtrl"
// record. Values are read without notifying; the linked bytes go to the thread's resource
// manager before each link is written.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "scene/objects/VQ_ABObj.h"
#include "scene/params/MediaControls.h"
#include "scene/resources/VQ_FileLink3.h"
#include "sprites/mesh/VQ_MeshEntry.h"
#include "sprites/sprite/VQ_ViewObjCtrl.h"

class VQ_3D_Obj_Ctrl : public VQ_ViewObjCtrl {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr unsigned kDefaultSize = 50;

  VQ_3D_Obj_Ctrl() = default;
  VQ_3D_Obj_Ctrl(const VQ_3D_Obj_Ctrl& other);
  ~VQ_3D_Obj_Ctrl() override;

  bool Write(VQ_Archive& ar) override;
  // A VQ_3DObjArray over a clone.
  ZQK_RenderObj* CreateRenderObject() override;
  // The body of the record (class name and version read), the view record too.
  bool Read(VQ_Archive& ar, int32_t version);

  // The render object's mesh entries.
  virtual void FillMeshEntries(std::vector<VQ_MeshEntry>& entries) = 0;
  // Puts every instance's frames into the entries' instance lists; nothing here.
  virtual void PlaceInstances(std::list<VQ_Frame*>& roots, std::vector<VQ_MeshEntry>& entries);
  // A new instance: a root frame with its child frames and controllers (the caller owns all).
  virtual VQ_Frame* NewInstance() = 0;
  // An editor query; no for the plain mesh objects.
  virtual int EditorFlag() { return 0; }
  // A new copy of the concrete object.
  virtual VQ_3D_Obj_Ctrl* Clone() = 0;

  // One step of the view clock at time t: |t - last time| capped at 0.2 s, times the speed
  // factor; time running backwards advances it too.
  void StepViewClock(double t);

  MediaParamT<unsigned int> instanceCount{1};
  MediaParamT<unsigned int> size{kDefaultSize};
  VQ_ImageFileLink pictureLink;
  VQ_MeshFile meshLink;
};

class VQ_3DObjArray : public VQ_ABObj {
 public:
  // The most instances an object makes; a larger count (the record keeps it) makes this many,
  // logged once per render object.
  static constexpr unsigned kMaxInstances = 1024;

  // Takes over the clone, fills its entries and makes its instances (the instance count is
  // observed from then on).
  explicit VQ_3DObjArray(VQ_3D_Obj_Ctrl* clone);
  ~VQ_3DObjArray() override;

  // Every entry, in order, through the light's mesh draw.
  void Draw(VQ_2D_Light* target) override;
  // The view clock, then every instance's frames from its root down.
  void Update(double localTime) override;
  bool HitTest(const base::Vec2& point, int unused) override;

  // Appends new instances or drops the oldest (front) ones until there are n (at most
  // kMaxInstances), then places them in the entries (emptied first).
  void SetInstanceCount(unsigned int n);

  const std::list<VQ_Frame*>& Roots() const { return roots_; }
  const std::vector<VQ_MeshEntry>& Entries() const { return entries_; }

 private:
  VQ_3D_Obj_Ctrl* object_;
  std::list<VQ_Frame*> roots_;
  std::vector<VQ_MeshEntry> entries_;
  bool capLogged_ = false;
  MediaCtrlHolder<VQ_3DObjArray> controls_{this};
};

// Deletes a root after its child frames (all the way down).
void DeleteFrameTree(VQ_Frame* root);
