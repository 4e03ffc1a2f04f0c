// The flame light: a 2D light that burns. Over its picture it draws a band of fire (an
// embedded VQ_FireFX, drawn with "AsEffect") along the lower part of the layer, and it can pass
// the whole finished frame (picture, fire and every object of the slide) through a heat haze:
// the frame goes to the light map, and ComposeFrame ends that pass and draws it once through
// library effect 63 ("BumpmapDistortLow2") with a scrolling bump map (VQ_BumpDistortion).
//
// The band spans the layer's width from y = (s - 0.65) H to s H, s = 1 + 0.005 x fire offset,
// with v from 0 to 0.95. The distortion switch drops to 0 when the distortion has no effect;
// with no light-map pass open (no light map could be made, or a stored switch other than 0
// and 1) the frame stays as drawn.
//
// Record "VQ_FlameLight" 2: fire switch, distortion switch (int32), fire offset (uint32), bump
// map and distortion effect links, distortion speed, strength and bump scale (uint32; the
// first four fields and the speed stored without notification, so the distortion's speed
// factor stays 0.05 as scenes have always played), the embedded "VQ_FireFX" record, then the
// "VQ_2D_Light" record. Version 1 holds the fire's speed after the offset (stored without
// notification) and, in place of the fire record, two image links that are read and dropped.
#pragma once

#include <memory>

#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_FireFX.h"

class VQ_BumpDistortion {
 public:
  static constexpr int kBumpId = 62;
  static constexpr int kEffectId = 63;

  VQ_BumpDistortion();
  VQ_BumpDistortion(const VQ_BumpDistortion&) = delete;
  VQ_BumpDistortion& operator=(const VQ_BumpDistortion&) = delete;

  // The quad's buffer, the effect of the link (falling back to 63) and the bump map's current
  // frame; whether the effect is there.
  bool Load();
  // The quad over (0, 0)..(width, height); aspect = height / width.
  void SetSize(float width, float height);
  // Steps the scroll clock and binds "stenght", "Offset" (modulo 1) and "bump_scale".
  void Update(double time);
  // "Background" = source, "Bumpmap", then every pass of "BumpmapDistortLow2" over the quad.
  void Draw(gfx::Texture* source);

  VQ_SimpleMesh<DX_V::PT> quad;
  VQ_ImageFileLink bumpMap{kBumpId, kLibraryFileName};
  VQ_HLSLEffectFile effectLink{kEffectId, kLibraryFileName};
  MediaSpeedParam speed;
  UINTSclaleTo<float> strength;
  UINTSclaleTo<float> bumpScale;
  VQ_Effect effect;
  VQ_Texture bumpTexture;
  float aspect = 1.0f;
};

class VQ_FlameLight : public VQ_2D_Light {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int kPatternId = 7;
  static constexpr int kNoiseId = 8;

  VQ_FlameLight();
  ~VQ_FlameLight() override;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  // The base's objects, the band, the distortion (its switch 0 without an effect), the
  // geometry, the fire loaded with no mask.
  void CreateDeviceObjects() override;
  // The flame's states, the document resources' reset, the view, then the light map.
  void OnResetDevice() override;
  // Ends the light-map pass and draws the frame through the distortion (when a pass is open
  // and gave a texture), then the borders.
  void ComposeFrame(bool severalTargets) override;
  // The base's picture, then the fire over the band while the fire switch is on.
  void DrawBackground(bool severalTargets) override;
  void Update(double time) override;
  bool NeedsLightMap() const override { return distortionSwitch.value == 1; }
  void RebuildGeometry() override;
  bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;

  VQ_FireFX& Fire() { return *fire_; }
  const VQ_SimpleMesh<DX_V::PT>& Band() const { return band_; }

  MediaParamT<int> fireSwitch{1};
  MediaParamT<int> distortionSwitch{1};
  MediaParamT<unsigned int> fireOffset{0u};
  VQ_BumpDistortion distortion;

 private:
  // The layer's size, a size of 0 or less counted as 800 x 600.
  void LayerSize(float& width, float& height) const;
  void WriteBand(float width, float height);

  std::unique_ptr<VQ_FireFX> fire_;
  VQ_SimpleMesh<DX_V::PT> band_;
};
