// Two effects that bind through BindCommon and draw through DrawByMode ("Main" on the 2 x 2
// grid in mode 0, "MainFX" on the screen quad otherwise); their effects come from the scene
// (ours: 1361 and 1362).
// - VQ_DayToNight tints the picture towards night: a multiply colour, a soft-light colour, a
//   desaturation and a fade sin(v pi / 2) that follows the timeline.
// - VQ_HeatDistortion wobbles the picture through library bump picture 62 drifting by a clock
//   of its own ("Offset" = (d, -d), bound modulo 1).
//
// Records (each ends with the "VQ_FX_Constructor" record):
// - "VQ_DayToNight" 1: multiply colour (int32, stored), soft-light colour (hue, saturation,
//   brightness, four floats), desaturation (uint32, set).
// - "VQ_HeatDistortion" 1: drift speed (uint32, stored: the clone's copy recomputes the
//   factor), strength, bump scale (uint32, set).
#pragma once

#include "scene/params/ColorParams.h"
#include "scene/params/TimeParams.h"
#include "screenfx/VQ_FX_Constructor.h"

class VQ_DayToNight : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 1361;

  VQ_DayToNight();
  VQ_DayToNight(const VQ_DayToNight& other) = default;
  ~VQ_DayToNight() override = default;

  void Load(const VQ_Texture& maskSlot) override;
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_DayToNight(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  SmartCOLORREF multiplyColor{0u};
  SmartColorHSB softLight;
  UINTSclaleTo<float> desaturation;
};

class VQ_HeatDistortion : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 1362;
  static constexpr int kBumpId = 62;

  VQ_HeatDistortion();
  VQ_HeatDistortion(const VQ_HeatDistortion& other) = default;
  ~VQ_HeatDistortion() override = default;

  // The base's Load, the 2 x 2 grid, then library picture 62 as the bump texture.
  void Load(const VQ_Texture& maskSlot) override;
  // The effect clock, then the drift clock with the same time.
  void Update(double localTime) override;
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_HeatDistortion(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaSpeedParam drift;
  UINTSclaleTo<float> strength;
  UINTSclaleTo<float> bumpScale;
  VQ_Texture bumpTexture;
};
