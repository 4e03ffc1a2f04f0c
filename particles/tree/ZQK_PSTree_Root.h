// The scene object of a particle tree and its preset form. The root owns one root particle at
// its position, which every child of the root receives; particles flow down from there (see
// ZQK_PSTree_Node.h). Its render object is a ZQK_PtclSys_Mesh around a clone that shares the
// nodes, geometries, particles and pool with the object read from the scene.
//
// The effect every leaf draws with comes from the effect link, falling back to our library's
// tree effect; an empty link leaves it null, and the leaves then draw fixed-function.
#pragma once

#include <cstdint>
#include <vector>

#include "particles/tree/ZQK_PSTree_Node.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/resources/VQ_FileLink3.h"

class ZQK_PtclSys_Mesh;

// Our library's tree effect, the fallback of every root.
inline constexpr int kTreeEffectId = 185;

class ZQK_PSTree_Root : public VQ_ABObj_Constructor, public ZQK_PSTree_Node_Parent {
 public:
  static constexpr int32_t kRecordVersion = 2;
  static constexpr int kObjectKind = 8;

  ZQK_PSTree_Root();
  // Shares the children, the root particle, the pool and the effect (see Clone).
  ZQK_PSTree_Root(const ZQK_PSTree_Root& other);
  ~ZQK_PSTree_Root() override;

  bool Write(VQ_Archive& ar) override;
  // Restart: with the restart flag set, every child is cleared, the root particle's age goes
  // back to 0 and the root particle is handed out again.
  void Reset() override;
  int GetObjectKind() const override { return kObjectKind; }
  ZQK_RenderObj* CreateRenderObject() override;
  // Loads the effect, then every child's device objects and the root particle into it.
  virtual void CreateDeviceObjects();
  virtual ZQK_PSTree_Root* Clone() const;
  void FeedChild(ZQK_PSTree_Node& child) override;

  // The frame step with the slide's local time: the clock, the children's updates, the root
  // particle's age, the layers and their geometry.
  void Update(double localTime, ZQK_PtclSys_Mesh& mesh);
  // Every child's Render in reverse order on one running layer index.
  void Render(ZQK_PtclSys_Mesh& mesh, VQ_2D_Light* target, int* lightMapCounter);
  int ChildrenDrawToLightMap();

  // The "ZQK_PSTree_Root" body at `version` (1: no restart flag, which is then 1).
  bool Read(VQ_Archive& ar, int32_t version);
  // The children's geometries draw new particles from this tree's pool.
  void AttachPool();

  VQ_HLSLEffectFile effectLink;
  MediaParamT<base::Vec3> position;
  int32_t spare = 0;
  ZQK_NodeVector children;
  MediaParamT<int> restart{1};
  MediaSpeedParam clock;  // scale 0.01, value 100
  ZQK_PtclSys_Mesh* renderObject = nullptr;
  ZQK_PoolRef pool;
  ZQK_PtclHandle rootParticle;
  VQ_Effect effect;

 private:
  ZQK_PtclList rootList_;  // the root particle, as the children's parent list
};

// A tree root stored with some values playback keeps and does not use.
class ZQK_PtclSysPreset : public ZQK_PSTree_Root {
 public:
  static constexpr int32_t kRecordVersion = 3;

  ZQK_PtclSysPreset() = default;
  ZQK_PtclSysPreset(const ZQK_PtclSysPreset&) = default;

  bool Write(VQ_Archive& ar) override;
  int GetObjectKind() const override { return kDefaultObjectKind; }
  ZQK_PSTree_Root* Clone() const override;
  // Version 1: the value; 2: the floats; 3: the unsigned values; then the root record.
  bool Read(VQ_Archive& ar, int32_t version);

  uint32_t value = 0;
  std::vector<float> floats;
  std::vector<MediaParamT<unsigned int>> values;
};
