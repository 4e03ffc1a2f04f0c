// Water on the whole screen quad: a sharpened wave along one direction plus a bump picture
// whose look-up turns with time, shading, a tint and a highlight.
//
// Record "VQ_WaterFX" 1: profile a, bump amount b, ripple scale c, wave length d (uint32,
// set), direction (uint32 degrees, stored), shadow, light height (uint32, set), colour (int32
// COLORREF, stored), bump image link; then the "VQ_FX_Constructor" record.
#pragma once

#include "scene/params/ColorParams.h"
#include "scene/params/MediaControls.h"
#include "screenfx/VQ_FX_Constructor.h"

class VQ_WaterFX : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 90;
  static constexpr int kBumpPictureId = 89;

  VQ_WaterFX();
  VQ_WaterFX(const VQ_WaterFX& other);
  ~VQ_WaterFX() override = default;

  // Direction vector = (1, 0, 0, 0) turned by the direction.
  void UpdateDirection();
  // The bump picture's current frame (none when the set has no frame or its texture is null),
  // then the base's load.
  void Load(const VQ_Texture& maskSlot) override;
  // The clock, then the bump transform turned by t * 4.5 radians (in double).
  void Update(double localTime) override;
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_WaterFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // The profile a the shader gets: below 0.0001 as 0.0001, above 1.5 as 1.5, from 0.999 to
  // 1.001 as 0.999 (0 makes q infinite, 1 divides by zero, above 2 the root is negative, from
  // 1.6 the profile's denominator reaches 0).
  float Profile() const;

  UINTSclaleTo<float> profile;
  UINTSclaleTo<float> bumpAmount;
  UINTSclaleTo<float> rippleScale;
  UINTSclaleTo<float> waveLength;
  MediaParamT<unsigned int> direction;
  UINTSclaleTo<float> shadow;
  UINTSclaleTo<float> lightHeight;
  SmartCOLORREF color;
  VQ_ImageFileLink bumpImage;
  VQ_Texture bumpTexture;
  float bumpTransform[4] = {0, 0, 0, 0};
  base::Vec4 directionVector{1, 0, 0, 0};

 private:
  MediaCtrlHolder<VQ_WaterFX> holder_{this, false};
};
