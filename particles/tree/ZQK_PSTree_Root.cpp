// The tree root, its preset form, the tree's render object and their records.
#include "particles/tree/ZQK_PSTree_Root.h"

#include <algorithm>

#include "host/render/ZQK_RenderContext.h"
#include "particles/system/RecordFields.h"
#include "particles/tree/ZQK_PtclSys_Mesh.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

}  // namespace

// ---- root ----

ZQK_PSTree_Root::ZQK_PSTree_Root() : effectLink(kTreeEffectId, kLibraryFileName) {
  clock.SetScale(0.01f, 0.0f);
  // With the scale above, 100 x 0.01 + 0 = 1.
  clock.SetValue(100);
  rootParticle = MakeTreeParticle(pool.Get(), ZQK_PtclHandle());
  rootList_.push_back(rootParticle);
}

// Every member is listed by hand, so a new field must be added here or clones start with its
// default. As the nodes are shared, playing a clone changes the particles the source object sees
// as well.
ZQK_PSTree_Root::ZQK_PSTree_Root(const ZQK_PSTree_Root& other)
    : VQ_ABObj_Constructor(other),
      ZQK_PSTree_Node_Parent(other),
      effectLink(other.effectLink),
      position(other.position),
      spare(other.spare),
      children(other.children),
      restart(other.restart),
      clock(other.clock),
      renderObject(other.renderObject),
      pool(other.pool),
      rootParticle(other.rootParticle),
      effect(other.effect),
      rootList_(other.rootList_) {}

// `children` is declared before `pool` and would by itself be destroyed after it. Emptying it here
// lets nodes whose last owner this is drop their particles while the pool is still referenced.
ZQK_PSTree_Root::~ZQK_PSTree_Root() {
  effect.Reset();
  rootList_.clear();
  rootParticle.Release();
  children.undo.current.clear();
  children.value.clear();
}

// Must run after the children exist and before any Spawn, since it reaches only the nodes present
// at the call.
void ZQK_PSTree_Root::AttachPool() {
  for (const ZQK_NodeHandle& child : children.value) child->SetPool(pool.Get());
}

ZQK_PSTree_Root* ZQK_PSTree_Root::Clone() const { return new ZQK_PSTree_Root(*this); }

// Clone is virtual, so a preset yields a preset. The link to the mesh replaces the pointer copied
// from the source object.
ZQK_RenderObj* ZQK_PSTree_Root::CreateRenderObject() {
  ZQK_PSTree_Root* clone = Clone();
  auto* mesh = new ZQK_PtclSys_Mesh(clone);
  clone->renderObject = mesh;
  clone->CreateDeviceObjects();
  return mesh;
}

void ZQK_PSTree_Root::CreateDeviceObjects() {
  // Dropped first, so that without a resource manager the effect is null and not a leftover.
  effect.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    effect = manager->GetEffect(effectLink, kTreeEffectId);
  // Unless keepId is set, the scene centre replaces the stored position: a 1920 x 1080 scene gives
  // (960, 540, 0). Without a render context the position stays.
  if (!keepId) {
    if (const ZQK_RenderContext* context = CurrentRenderContextSlot())
      position.Assign({context->sceneWidth / 2.0f, context->sceneHeight / 2.0f, 0.0f});
  }
  AttachPool();
  for (const ZQK_NodeHandle& child : children.value) {
    child->CreateDeviceObjects();
    if (rootParticle) child->Spawn(rootParticle);
    // The nodes are shared between clones, so `parent` names the root that ran this last.
    child->parent = this;
  }
}

void ZQK_PSTree_Root::FeedChild(ZQK_PSTree_Node& child) {
  if (rootParticle) child.Spawn(rootParticle);
}

void ZQK_PSTree_Root::Reset() {
  if (restart.value == 0) return;
  // All children are emptied and the age set back before anything is handed out, so new particles
  // that inherit the age start from 0. The clock is not touched.
  for (const ZQK_NodeHandle& child : children.value) child->Clear();
  if (rootParticle) rootParticle->age = 0.0;
  for (const ZQK_NodeHandle& child : children.value) FeedChild(*child);
}

void ZQK_PSTree_Root::Update(double localTime, ZQK_PtclSys_Mesh& mesh) {
  clock.AdvanceClock(localTime);
  const float dt = clock.step;
  int layers = 0;
  // Copied on each frame before the children run, so that they follow an animated position within
  // the same step.
  if (rootParticle) rootParticle->position = position.value;
  for (const ZQK_NodeHandle& child : children.value) layers += child->Update(dt, rootList_);
  // Advanced after the children, which therefore see the age at the start of the step.
  if (rootParticle) rootParticle->age += dt;
  // The layers must exist before BuildGeometry asks for them, because Layer gives null for an
  // index past the count.
  mesh.SetLayerCount(layers);
  int next = 0;
  for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
    (*it)->BuildGeometry(mesh, next);
}

void ZQK_PSTree_Root::Render(ZQK_PtclSys_Mesh& mesh, VQ_2D_Light* target, int* lightMapCounter) {
  int next = 0;
  for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
    (*it)->Render(mesh, next, effect, target, lightMapCounter);
}

int ZQK_PSTree_Root::ChildrenDrawToLightMap() {
  int n = 0;
  for (const ZQK_NodeHandle& child : children.value) n += child->DrawsToLightMap();
  return n;
}

bool ZQK_PSTree_Root::Read(VQ_Archive& ar, int32_t version) {
  ReadFileLink(ar, effectLink);
  base::Vec3 at;
  ar->Read(at.x);
  ar->Read(at.y);
  ar->Read(at.z);
  position.Assign(at);
  // Kept only so that Write can put the same value back.
  spare = ReadI32(ar);
  restart.Assign(version >= 2 ? ReadI32(ar) : 1);
  ReadTreeChildren(ar, children, this);
  // Needs the children just read; any earlier it would find none.
  AttachPool();
  // The base object's record stands last, after the children, and carries a version of its own.
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ABObj_Constructor::Read(ar, base_version);
}

// Writes the newest layout whatever version was read, so the restart flag is always stored.
bool ZQK_PSTree_Root::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSTree_Root", kRecordVersion);
  WriteFileLink(ar, effectLink);
  ar->Write(position.value.x);
  ar->Write(position.value.y);
  ar->Write(position.value.z);
  ar->Write(spare);
  ar->Write(static_cast<int32_t>(restart.value));
  WriteTreeChildren(ar, children);
  return WriteABObjConstructor(ar, *this);
}

// ---- preset ----

ZQK_PSTree_Root* ZQK_PtclSysPreset::Clone() const { return new ZQK_PtclSysPreset(*this); }

// Each version adds to the one before, so the tests are cumulative. An older record leaves the
// later lists as they were.
bool ZQK_PtclSysPreset::Read(VQ_Archive& ar, int32_t version) {
  value = ReadU32(ar);
  if (version >= 2) {
    const uint32_t n = ar->ReadCount(4, "preset float count");
    floats.clear();
    floats.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      float f = 0;
      ar->Read(f);
      floats.push_back(f);
    }
  }
  if (version >= 3) {
    const uint32_t m = ar->ReadCount(4, "preset value count");
    values.clear();
    values.reserve(m);
    for (uint32_t i = 0; i < m; ++i) values.emplace_back(ReadU32(ar));
  }
  // The root has its own version; passing on the preset's would choose the wrong root layout.
  zqk_string root_name;
  int32_t root_version = 0;
  ar->ReadRecordHead(root_name, root_version);
  return ZQK_PSTree_Root::Read(ar, root_version);
}

// Two floats and no values are stored as the value, 2, both floats, 0, then the root record.
bool ZQK_PtclSysPreset::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PtclSysPreset", kRecordVersion);
  ar->Write(value);
  ar->Write(static_cast<int32_t>(floats.size()));
  for (const float f : floats) ar->Write(f);
  ar->Write(static_cast<int32_t>(values.size()));
  for (const MediaParamT<unsigned int>& v : values) ar->Write(static_cast<uint32_t>(v.value));
  return ZQK_PSTree_Root::Write(ar);
}

// ---- render object ----

ZQK_PtclSys_Mesh::ZQK_PtclSys_Mesh(ZQK_PSTree_Root* clone) : VQ_ABObj(clone), root(clone) {}

// The nodes can outlive this mesh through other clones, so their particles are dropped explicitly.
// The root must still be alive here.
ZQK_PtclSys_Mesh::~ZQK_PtclSys_Mesh() {
  for (const ZQK_NodeHandle& child : root->children.value) child->Clear();
  layers_.clear();
  root->renderObject = nullptr;
}

void ZQK_PtclSys_Mesh::Render(VQ_2D_Light* target, int* lightMapCounter) {
  root->Render(*this, target, lightMapCounter);
}

int ZQK_PtclSys_Mesh::DrawsToLightMap() {
  // Without an effect the count is 0, even though the leaves still draw.
  if (!visible || !root->effect) return 0;
  return root->ChildrenDrawToLightMap();
}

void ZQK_PtclSys_Mesh::Update(double localTime) { root->Update(localTime, *this); }

// Grows and shrinks at the end only, so layers below the new count keep their contents and
// addresses. Going from 5 to 3 drops layers 3 and 4; a negative count acts as 0.
void ZQK_PtclSys_Mesh::SetLayerCount(int n) {
  n = std::max(n, 0);
  while (static_cast<int>(layers_.size()) > n) layers_.pop_back();
  while (static_cast<int>(layers_.size()) < n) layers_.push_back(std::make_unique<ZQK_QuadMesh>());
}

// The mesh keeps ownership; the pointer holds until SetLayerCount drops that layer.
ZQK_QuadMesh* ZQK_PtclSys_Mesh::Layer(int i) {
  if (i < 0 || i >= LayerCount()) return nullptr;
  return layers_[static_cast<size_t>(i)].get();
}
