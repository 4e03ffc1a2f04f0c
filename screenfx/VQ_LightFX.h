// Light effects on the whole screen quad: VQ_LightFX brightens the picture so far by a
// flickering level; VQ_LightFX_II blends a colour over it with one of five blend techniques.
//
// Records (each ends with the "VQ_FX_Constructor" record):
// - "VQ_LightFX" 1: intensity (uint32, set), flicker kind (int32, stored).
// - "VQ_LightFX_II" 2: intensity (uint32, set), flicker kind, blend mode, colour (int32,
//   stored). A version-1 record plays with our effect 190 and blend 3 read as 4.
#pragma once

#include "scene/params/ColorParams.h"
#include "screenfx/VQ_FX_Constructor.h"

// Flicker levels 0..1 at effect time t (seconds, double): a smooth pulse of period 10 pi, the
// blink it gives (1 while the pulse is above 0.5) and noise.
float LightPulse(double t);
float LightBlink(double t);
float LightNoise(double t);

class VQ_LightFX : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 76;

  VQ_LightFX();
  VQ_LightFX(const VQ_LightFX&) = default;
  ~VQ_LightFX() override = default;

  // "multiplier" = timeline value x intensity x flicker (below 1: pulse, 1: blink, 2 and
  // above: noise).
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_LightFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> intensity;
  MediaParamT<int> flickerKind;
};

class VQ_LightFX_II : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 190;
  static constexpr int32_t kVersion = 2;

  VQ_LightFX_II();
  VQ_LightFX_II(const VQ_LightFX_II&) = default;
  ~VQ_LightFX_II() override = default;

  // The base's load, then a 2 x 2 grid over the quad (kept for the classes that build on it;
  // this one never draws it).
  void Load(const VQ_Texture& maskSlot) override;
  // Blend modes above 0 read the picture so far.
  int DrawsToLightMap() const override { return blendMode.value > 0 ? 1 : 0; }
  // Blends 1 to 4 replace the quad; Blend_Normal and unknown blends (which draw with the
  // effect's last technique) do not.
  bool CoversTarget() const override;
  // "BlendColor" (r, g, b, intensity x timeline x flicker), "Mask", "Background", the
  // technique of the blend mode (none outside 0..4), then the screen quad.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_LightFX_II(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // The flicker level: 1 steady (kind 0 and unknown kinds), 2 pulse, 3 blink... see LightPulse.
  float Flicker() const;

  UINTSclaleTo<float> intensity;
  MediaParamT<int> flickerKind;
  MediaParamT<int> blendMode;
  SmartCOLORREF color;
};
