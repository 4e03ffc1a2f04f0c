// The lake light: the lower part of the layer's picture becomes water. Over the picture, drawn
// as by the base, lies a water mesh showing the picture mirrored about a horizon line, moved by
// fixed-function bump-environment mapping whose 2x2 matrix turns with time, then two coloured
// translucent bands: one over the whole water and a thin fade strip just above the horizon.
// The bump texture (the lake's normal map, (du, dv) pairs, V8U8 in our scenes) comes from the
// scene document's target-texture table under the layer's key; without one the water is a plain
// mirror (a bump stage without texture offsets nothing).
//
// Record "FakeLake2D" 2: tiling, speed, horizon, depth fade, band opacity, horizon fade (uint32;
// all but the speed tell their observers), normal-map height, strip height (uint32), reflection
// detail, water colour (int32), then in every version the key (GUID text, name, flag byte) and
// the "VQ_2D_Light" record. Version 1 holds the key and the base only.
//
// Sizes: a layer of size 0 or less (missing picture) counts as 800 x 600. A horizon fraction
// c <= 0 (horizon value 100 and above) draws no water: no mesh and no bands. The reflection
// copy's detail is clamped to 0..5 (128 to 4096 pixels a side); the stored value stays.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "host/render/VQ_Quads.h"
#include "scene/params/ColorParams.h"
#include "scene/params/TimeParams.h"
#include "scene/resources/ZQK_GuidKey.h"
#include "screenfx/VQ_2D_Light.h"

// Where the water and its bands go for a layer of size w x h and horizon fraction c.
struct LakeLayout {
  bool water = false;     // false for c <= 0 (or not finite): nothing is drawn
  VQ_TexQuad waterQuad;   // corners in strip order, uv mirrored about the horizon
  VQ_RectF band;          // the water band: the whole water area
  VQ_RectF fadeStrip;     // from the horizon up (negative height)
};

// The layout for a layer of w x h (sizes of 0 or less count as 800 x 600) and strip height g.
LakeLayout ComputeLakeLayout(float w, float h, float c, unsigned g);

class FakeLake2D : public VQ_2D_Light {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int kMaxDetail = 5;

  FakeLake2D();
  ~FakeLake2D() override;

  bool Read(VQ_Archive& ar, int32_t version);
  // Files the normal map in the target-texture table under the key, then the record.
  bool Write(VQ_Archive& ar) override;

  // The base's objects, the water mesh, the bands, the layout, the reflection copy and the
  // normal map from the document (clears the first-creation flag).
  void CreateDeviceObjects() override;
  // The lake's state sequence in its order (later draws rely on what it leaves), the document
  // resources' reset and the light map when the slide wants one.
  void OnResetDevice() override;
  // A depth clear, the base's picture, then the water and both bands.
  void DrawBackground(bool severalTargets) override;
  // The camera, the speed clock and the bump matrix.
  void Update(double time) override;
  bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;
  void RebuildGeometry() override;

  // The bump stage and the reflection stage.
  void BindWaterStages();
  // The water mesh and both bands for the current size and horizon.
  void LayoutWater();
  // The six bump coordinates for a repeat of t.
  void SetBumpTiling(float t);
  // The water colour on both bands, alphas as the opacities say.
  void SetBandColours();
  // A new reflection copy of the picture, 128 << the clamped detail a side.
  void MakeReflection();

  // The reflection copy's side for the stored detail (clamped to 0..kMaxDetail).
  int ReflectionSide() const;
  // The band alphas: (u at the bottom, (1 - h) u at the horizon).
  float BottomAlpha() const { return bandOpacity.result; }
  float HorizonAlpha() const { return (1.0f - horizonFade.result) * bandOpacity.result; }
  // The bump rotation angle from the speed clock's total, in double.
  double BumpAngle() const { return speed.total * 0.5 * 9.0; }

  MediaSpeedParam speed;
  UINTSclaleTo<float> tiling;
  UINTSclaleTo<float> horizon;
  UINTSclaleTo<float> depthFade;
  UINTSclaleTo<float> bandOpacity;
  UINTSclaleTo<float> horizonFade;
  MediaParamT<unsigned int> normalMapHeight{25u};
  MediaParamT<unsigned int> stripHeight{7u};
  MediaParamT<int> reflectionDetail{1};
  SmartCOLORREF waterColor{0x00408000u};
  VQ_ScreenQuad2 reflection;
  VQ_DiffuseQuad waterBand;
  VQ_DiffuseQuad fadeStrip;
  base::Matrix bumpMatrix{};  // only _11, _12, _21, _22 are used
  VQ_SimpleMesh<DX_V::PTT> waterMesh;
  LakeLayout layout;
  ZQK_GuidKey key;
  VQ_Texture normalMap;
  uint8_t firstCreation = 1;
};

// Registers the lake light in the 2D-light registry.
void RegisterFakeLake2D();
