// The node base, the stem, reading tree objects by class name and the children records.
#include "particles/tree/ZQK_PSTree_Node.h"

#include "particles/tree/ZQK_PtclSys_Mesh.h"

namespace tree_detail {

namespace {
// Counts the guards alive on this thread, so trees read on separate threads don't add to each
// other's depth.
thread_local int depth = 0;
}  // namespace

// The test comes before the increment: a constructor that throws gets no destructor call, so a
// refused level must leave the count as it was.
DepthGuard::DepthGuard(uint64_t offset, const std::string& name) {
  if (depth >= kMaxTreeDepth)
    throw VQ_Error::BadData("particle-tree node record", offset,
                            "\"" + name + "\" nested deeper than " +
                                std::to_string(kMaxTreeDepth) + " nodes");
  ++depth;
}

DepthGuard::~DepthGuard() { --depth; }

// Does not return. `why` picks the wording: "not a" gives `class "A" (version 1) is not a B`,
// while any other text is put in front of the class name. It is compared as a std::string because
// comparing two char pointers would not compare their text.
void FailFamily(const char* family, const zqk_string& name, int32_t version, uint64_t offset,
                const char* why) {
  const std::string cls = "\"" + base::ToUtf8(name) + "\" (version " + std::to_string(version) + ")";
  const std::string text = std::string(why) == "not a"
                               ? "class " + cls + " is not a " + family
                               : std::string(why) + " " + cls + " where a " + family + " stands";
  throw VQ_Error::BadData(std::string(family) + " record", offset, text);
}

}  // namespace tree_detail

// Adds to what the vector already holds. The parent is set before Append, so whoever is notified
// finds the child already linked.
void ReadTreeChildren(VQ_Archive& ar, ZQK_NodeVector& children, ZQK_PSTree_Node_Parent* parent) {
  const uint32_t n = ar->ReadCount(8, "children count");
  for (uint32_t i = 0; i < n; ++i) {
    ZQK_NodeHandle child = ReadTreeObject<ZQK_PSTree_Node>(ar, "ZQK_PSTree_Node");
    child->parent = parent;
    children.Append(child);
  }
}

void WriteTreeChildren(VQ_Archive& ar, ZQK_NodeVector& children) {
  ar->Write(static_cast<int32_t>(children.value.size()));
  for (const ZQK_NodeHandle& child : children.value) child->Write(ar);
}

// ---- node ----

ZQK_PSTree_Node::~ZQK_PSTree_Node() {
  children.value.clear();
  // The undo state can hold node handles too, and would keep the nodes alive after `value` is
  // emptied.
  children.undo.current.clear();
  geometry.Release();
}

const ZQK_PtclList& ZQK_PSTree_Node::Particles() const {
  // A static empty list lets callers keep the reference and loop over it without testing for a
  // geometry.
  static const ZQK_PtclList none;
  return geometry ? geometry->particles : none;
}

// Goes depth first: with two new particles and three children, the first particle reaches all
// three before the second reaches any. Each node fills its own born_, so the nested calls leave
// this list alone; the last clear drops the extra handles.
void ZQK_PSTree_Node::Spawn(const ZQK_PtclHandle& particle) {
  if (!geometry) return;
  born_.clear();
  geometry->SpawnFrom(particle, born_);
  for (const ZQK_PtclHandle& p : born_)
    for (const ZQK_NodeHandle& child : children.value) child->Spawn(p);
  born_.clear();
}

void ZQK_PSTree_Node::CreateDeviceObjects() {
  for (const ZQK_NodeHandle& child : children.value) child->CreateDeviceObjects();
}

void ZQK_PSTree_Node::Clear() {
  if (geometry) geometry->ClearParticles();
  for (const ZQK_NodeHandle& child : children.value) child->Clear();
}

// Walks the live list, so `child` must not be this node: its Spawn could append to the list during
// the loop.
void ZQK_PSTree_Node::FeedChild(ZQK_PSTree_Node& child) {
  for (const ZQK_PtclHandle& p : Particles()) child.Spawn(p);
}

// Geometries keep the bare pointer, so the pool must outlive their use of it.
void ZQK_PSTree_Node::SetPool(ZQK_ParticlePool* pool) {
  if (geometry) geometry->SetPool(pool);
  for (const ZQK_NodeHandle& child : children.value) child->SetPool(pool);
}

bool ZQK_PSTree_Node::Read(VQ_Archive& ar, int32_t) {
  // Held for the whole body, so that nodes read by ReadTreeChildren count as one level deeper.
  tree_detail::DepthGuard depth(ar->Offset(), "ZQK_PSTree_Node");
  ar->Read(name);
  geometry = ReadTreeObject<ZQK_PtclSys_Geometry>(ar, "ZQK_PtclSys_Geometry");
  ReadTreeChildren(ar, children, this);
  geometry->OnNodeRead(this);
  return true;
}

bool ZQK_PSTree_Node::WriteNode(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSTree_Node", 1);
  ar->Write(name);
  if (geometry) {
    geometry->Write(ar);
  } else {
    // Read expects a geometry record here in every case; leaving it out would shift all that
    // follows.
    ZQK_PSGeometry_Point none;  // a node always stores a geometry
    none.Write(ar);
  }
  WriteTreeChildren(ar, children);
  return true;
}

// ---- stem ----

bool ZQK_PSTree_Stem::Read(VQ_Archive& ar, int32_t) {
  // A stem record wraps a whole node record, so the inner head has to be consumed before the node
  // body.
  zqk_string base_name;
  int32_t version = 0;
  ar->ReadRecordHead(base_name, version);
  return ZQK_PSTree_Node::Read(ar, version);
}

bool ZQK_PSTree_Stem::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSTree_Stem", 1);
  return WriteNode(ar);
}

int ZQK_PSTree_Stem::DrawsToLightMap() {
  int n = 0;
  for (const ZQK_NodeHandle& child : children.value) n += child->DrawsToLightMap();
  return n;
}

int ZQK_PSTree_Stem::Update(float dt, const ZQK_PtclList& parents) {
  int layers = 0;
  if (geometry) {
    born_.clear();
    for (const ZQK_PtclHandle& p : parents) geometry->EmitParticles(dt, p, born_);
    // New particles reach the children before the sweep, so even one that dies in this very step
    // has spawned its followers. The children's updates below then see only the survivors.
    for (const ZQK_PtclHandle& p : born_)
      for (const ZQK_NodeHandle& child : children.value) child->Spawn(p);
    born_.clear();
    geometry->SweepParticles(dt);
  }
  for (const ZQK_NodeHandle& child : children.value) layers += child->Update(dt, Particles());
  return layers;
}

// `next` is shared by reference through nested stems. With leaves A, B and C, C takes layer 0, B
// layer 1 and A layer 2; Render has to walk the same way.
void ZQK_PSTree_Stem::BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) {
  for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
    (*it)->BuildGeometry(mesh, next);
}

void ZQK_PSTree_Stem::Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect,
                             VQ_2D_Light* target, int* lightMapCounter) {
  for (auto it = children.value.rbegin(); it != children.value.rend(); ++it)
    (*it)->Render(mesh, next, effect, target, lightMapCounter);
}
