// The leaves of a particle tree, the nodes that draw. ZQK_PSTree_Leaf draws its geometry's
// particles as textured, coloured, rotated quads into one layer, optionally with a blurred
// glow; ZQK_PSTree_Trace draws a ribbon behind every particle handed to it; ZQK_PartyBalloon
// draws with a three-texture technique. All draw with the tree's effect; without one (an empty
// effect link) a leaf draws its layer fixed-function (the first texture times the vertex
// colour, alpha blended, added with blend 1), without glow or light-map switch.
//
// A leaf without a texture set, or whose set holds no frame, draws no quads; its light-map
// switch and glow composite still run so the light map's count stays whole.
#pragma once

#include <unordered_map>
#include <vector>

#include "host/render/ZQK_BlurSurface.h"
#include "particles/tree/ZQK_PSTree_Node.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_TextureRecords.h"

struct ZQK_QuadMesh;

class ZQK_PSTree_Leaf : public ZQK_PSTree_Node {
 public:
  ZQK_PSTree_Leaf();
  ~ZQK_PSTree_Leaf() override;

  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  // The leaf record, header included.
  bool WriteLeaf(VQ_Archive& ar);

  // 1 in glow mode 2 (the leaf draws into the light map), else 0.
  int DrawsToLightMap() override;
  // The geometry's new particles, each with a colour transform on the leaf's colour list.
  void Spawn(const ZQK_PtclHandle& parent) override;
  // The texture clock and frames, then the geometry's step. Always one layer.
  int Update(float dt, const ZQK_PtclList& parents) override;
  void BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) override;
  void Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect, VQ_2D_Light* target,
              int* lightMapCounter) override;
  void CreateDeviceObjects() override;

  // One texture set per image of the texture link, then the geometry's atlas.
  void ReloadTextures();
  static void OnTexturesChanged(ZQK_PSTree_Leaf* self);
  // The first set (null without one), its current frame, the set i's frame (null).
  const VQ_TextureFrames* FirstTexture() const;
  gfx::Texture* Frame(size_t i) const;
  int Columns() const { return std::max(textureLink.value.columns, 1); }
  int Rows() const { return std::max(textureLink.value.rows, 1); }
  const char* BlendTechnique() const { return blend.value == 1 ? "BlendSum" : "BlendNormal"; }

  VQ_HLSLEffectFile glowEffectLink;
  VQ_NamedFileLink textureLink;
  MediaSpeedParam textureClock;  // scale 0.01, value 1
  MediaParamT<int> reverseAnimation{0};
  MediaParamT<int> flipV{0};
  MediaParamT<int> flipH{0};
  MediaParamT<unsigned int> size{0u};
  ZQK_ColorList colors;
  MediaParamT<int> blend{0};
  MediaParamT<int> glowMode{0};
  SmartCOLORREF glowColor{0u};
  UINTSclaleTo<float> glowBrightness;  // scale 0.02
  MediaParamT<int> glowPasses{0};
  ZQK_BlurSurface glowSurface;
  std::vector<VQ_TextureFrames> textures;

 protected:
  // The texture clock by min(dt, 0.2) x speed and the frames at its time.
  void StepTextures(float dt);
  // Layer `next` (then next + 1) with n quads of room: the layer, or null. Quads to write are
  // min(n, the capacity it got), 0 without a first texture frame.
  ZQK_QuadMesh* TakeLayer(ZQK_PtclSys_Mesh& mesh, int& next, int n);
  // The glow (modes 1 and 2) and the layer with `technique`, or the fixed-function draw.
  void DrawLayer(const ZQK_QuadMesh* layer, gfx::Effect* effect, VQ_2D_Light* target,
                 const char* technique);
  // The leaf's opacity byte.
  float OpacityByte() const { return static_cast<float>(colors.opacity.result); }

 private:
  void DrawGlow(const ZQK_QuadMesh& layer, gfx::Effect& effect, VQ_2D_Light& target);
  SmartCalbackCtrl<ZQK_PSTree_Leaf> texturesCtrl_{&ZQK_PSTree_Leaf::OnTexturesChanged, this,
                                                  &textureLink};
  double frameOrigin_ = 0.0;
};

// A ribbon behind every particle handed to the leaf: a trail of points per parent, walked in
// the order the trails were made.
class ZQK_PSTree_Trace : public ZQK_PSTree_Leaf {
 public:
  // Points closer than this to the second-to-last point only drag the last one.
  static constexpr float kMinSpacing = 5.0f;

  ZQK_PSTree_Trace();
  ~ZQK_PSTree_Trace() override;

  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;

  // The parent's trail (made empty when absent), extended.
  void Spawn(const ZQK_PtclHandle& parent) override;
  // The texture clock; every parent's trail extended; every point stepped (the dead removed);
  // a trail left empty whose parent is dead goes.
  int Update(float dt, const ZQK_PtclList& parents) override;
  void BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) override;
  void Clear() override;

  struct Trail {
    ZQK_PtclHandle parent;
    ZQK_PtclList points;
  };
  const std::vector<Trail>& Trails() const { return trails_; }

  MediaParamTB<float> pointLifetime{0.0f};
  ZQK_AgeEnvelopeParams trailSize;
  ZQK_AgeEnvelopeParams trailOpacity;

 private:
  Trail& TrailOf(const ZQK_PtclHandle& parent);
  void ExtendTrail(const ZQK_PtclHandle& parent, Trail& trail);
  void NewTrailPoint(const ZQK_PtclHandle& parent, Trail& trail, float length);

  std::vector<Trail> trails_;  // in creation order
  std::unordered_map<const ZQK_PtclSys_Particle*, size_t> index_;
};

// Particles drawn with three textures and the light-map opacities (technique "PartyBalloon").
// It never glows nor switches the light map.
class ZQK_PartyBalloon : public ZQK_PSTree_Leaf {
 public:
  ZQK_PartyBalloon();
  bool Read(VQ_Archive& ar, int32_t version) override;
  bool Write(VQ_Archive& ar) override;
  int DrawsToLightMap() override { return 0; }
  void Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect, VQ_2D_Light* target,
              int* lightMapCounter) override;

  UINTSclaleTo<float> lightMap1Opacity;  // scale 0.01
  UINTSclaleTo<float> lightMap2Opacity;
};
