// The 3D mesh object base and its render object (see VQ_3D_Obj_Ctrl.h).
#include "sprites/mesh/VQ_3D_Obj_Ctrl.h"

#include <cmath>
#include <string>

#include "gfx/Log.h"
#include "scene/io/VQ_IOF_W.h"

// Manages a set of mesh instances whose number follows a bound parameter. The control keeps the
// settings, reads and writes them and steps a view clock; the render object works on a clone of it
// and owns one frame tree per instance. A change of count adds or deletes trees and then has the
// control place them into the mesh entries. Updates refresh the trees' world transforms, and
// drawing goes through the entries.
VQ_3D_Obj_Ctrl::VQ_3D_Obj_Ctrl(const VQ_3D_Obj_Ctrl& other)
    : VQ_ViewObjCtrl(other),
      instanceCount(other.instanceCount),
      size(other.size),
      pictureLink(other.pictureLink),
      meshLink(other.meshLink) {}

VQ_3D_Obj_Ctrl::~VQ_3D_Obj_Ctrl() = default;

bool VQ_3D_Obj_Ctrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_3D_Obj_Ctrl", kVersion);
  ar->Write(static_cast<uint32_t>(instanceCount.value));
  ar->Write(static_cast<uint32_t>(size.value));
  WriteImageLink(ar, pictureLink);
  WriteFileLink(ar, meshLink);
  return VQ_ViewObjCtrl::Write(ar);
}

bool VQ_3D_Obj_Ctrl::Read(VQ_Archive& ar, int32_t) {
  uint32_t u = 0;
  ar->Read(u);
  instanceCount.value = u;
  u = 0;
  ar->Read(u);
  size.value = u;
  ReadFileLink(ar, pictureLink);
  ReadFileLink(ar, meshLink);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ViewObjCtrl::Read(ar, base_version);
}

ZQK_RenderObj* VQ_3D_Obj_Ctrl::CreateRenderObject() { return new VQ_3DObjArray(Clone()); }

// Places nothing by default, so the entries stay without instances unless a subclass overrides
// this.
void VQ_3D_Obj_Ctrl::PlaceInstances(std::list<VQ_Frame*>&, std::vector<VQ_MeshEntry>&) {}

void VQ_3D_Obj_Ctrl::StepViewClock(double t) {
  double step = std::fabs(t - lastTime);
  // A jump from 3.0 to 5.0 counts as 0.2 s. The full time is stored next, so the surplus is
  // dropped rather than caught up later. A step backwards counts as forward time, being taken
  // without its sign.
  if (step > 0.2) step = 0.2;
  lastTime = t;
  viewStep = static_cast<float>(step) * SpeedFactor();
  viewTotal += viewStep;
}

void DeleteFrameTree(VQ_Frame* root) {
  if (root == nullptr) return;
  // Children go first, since the list of them is lost with the root.
  for (VQ_Frame* child : root->children) DeleteFrameTree(child);
  delete root;
}

VQ_3DObjArray::VQ_3DObjArray(VQ_3D_Obj_Ctrl* clone) : VQ_ABObj(clone), object_(clone) {
  // The entries must exist before the count is bound, because SetInstanceCount clears and fills
  // them.
  object_->FillMeshEntries(entries_);
  controls_.BindFunLight(&VQ_3DObjArray::SetInstanceCount, &object_->instanceCount);
}

VQ_3DObjArray::~VQ_3DObjArray() {
  for (VQ_Frame* root : roots_) DeleteFrameTree(root);
  roots_.clear();
  controls_.Clear();
}

void VQ_3DObjArray::Draw(VQ_2D_Light* target) {
  if (target == nullptr) return;
  for (VQ_MeshEntry& entry : entries_) target->DrawMeshSubsets(&entry);
}

void VQ_3DObjArray::Update(double localTime) {
  object_->StepViewClock(localTime);
  // A root has no parent, hence the null.
  for (VQ_Frame* root : roots_) root->UpdateWorld(nullptr);
}

bool VQ_3DObjArray::HitTest(const base::Vec2& point, int) {
  // Cuts the point to whole units towards zero, so 12.9 becomes 12.
  return object_->HitTest(static_cast<float>(static_cast<int>(point.x)),
                          static_cast<float>(static_cast<int>(point.y)));
}

void VQ_3DObjArray::SetInstanceCount(unsigned int n) {
  if (n > kMaxInstances) {
    if (!capLogged_) {
      capLogged_ = true;
      gfx::Log("3D mesh object: " + std::to_string(n) + " instances asked for, " +
               std::to_string(kMaxInstances) + " made");
    }
    n = kMaxInstances;
  }
  while (roots_.size() < n) roots_.push_back(object_->NewInstance());
  // The oldest instances go first: from five down to two, the first three are deleted.
  while (roots_.size() > n) {
    DeleteFrameTree(roots_.front());
    roots_.pop_front();
  }
  // The entries are placed afresh, so that none keeps a frame of a dropped instance.
  for (VQ_MeshEntry& entry : entries_) entry.instances.clear();
  object_->PlaceInstances(roots_, entries_);
}
