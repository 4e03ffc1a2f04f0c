// Effects that move the picture along a direction (their VQ_DirectionBased base):
// - VQ_MoveFX shifts the picture inside its mask by a constant, reversed or oscillating
//   strength (the two-amplitude mix of the base's amplitude A and its own B), times the fade;
//   our effect 91 on the screen quad.
// - VQ_WaterfallFX draws falling water on its 2 x 2 grid: colour-wave layers sliding along the
//   direction with a saw-tooth, evenly staggered, each fading in and out once per cycle, and
//   an optional pass of a scrolling noise bump map ("Noise", then "ColorWaves" per layer); its
//   effect comes from the scene (ours: 1511). The base mode does not change how it draws.
//
// Records (each ends with the "VQ_DirectionBased" record):
// - "VQ_MoveFX" 3: mode (int32, stored), from version 2 B (uint32, set); below 2 B takes A's
//   value, scale and offset, below 3 the mode is increased by 3.
// - "VQ_WaterfallFX" 1: peak, layer count, noise amplitude, spare value, threshold (uint32),
//   noise map (path, key; its bytes stored with the scene), base colour and off switch (int32,
//   stored).
#pragma once

#include <vector>

#include "scene/params/ColorParams.h"
#include "screenfx/VQ_EffectBases.h"

class VQ_MoveFX : public VQ_DirectionBased {
 public:
  static constexpr int kEffectId = 91;
  static constexpr int32_t kVersion = 3;

  VQ_MoveFX();
  VQ_MoveFX(const VQ_MoveFX& other) = default;
  ~VQ_MoveFX() override = default;

  // The clock, then offset = -(direction) * d * fade with d: mode 0 +A, other modes up to 1
  // -A, above the two-amplitude mix.
  void Update(double localTime) override;
  // "Direction" = the offset, then the screen quad.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_MoveFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<int> moveMode;
  UINTSclaleTo<float> backward;
  float offset[2] = {0, 0};
};

class VQ_WaterfallFX : public VQ_DirectionBased {
 public:
  static constexpr int kEffectId = 1511;
  // The most colour-wave layers drawn (a stored count above it is cut, logged once).
  static constexpr unsigned kMaxLayers = 64;

  struct Layer {
    float shiftX = 0, shiftY = 0, transluency = 0;
  };

  VQ_WaterfallFX();
  VQ_WaterfallFX(const VQ_WaterfallFX& other) = default;
  ~VQ_WaterfallFX() override = default;

  // The layers sized to the count (at most kMaxLayers), the noise map's current frame, the
  // base's Load, the 2 x 2 grid.
  void Load(const VQ_Texture& maskSlot) override;
  // The clock, then every layer's shift and transluency and the noise shift.
  void Update(double localTime) override;
  // "Mask" and "Background"; unless switched off, the noise pass and the colour waves.
  void BindAndDraw(VQ_2D_Light& light) override;
  bool CoversTarget() const override { return false; }
  VQ_FX_Constructor* Clone() const override { return new VQ_WaterfallFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> peak;
  MediaParamT<unsigned int> layerCount;
  UINTSclaleTo<float> noiseAmplitude;
  UINTSclaleTo<float> spare;
  UINTSclaleTo<float> threshold;
  VQ_ImageFileLink noiseMap;
  SmartCOLORREF baseColor{0u};
  MediaParamT<int> offSwitch;
  std::vector<Layer> layers;
  VQ_Texture noiseTexture;
  float noiseShift[2] = {0, 0};

 private:
  void DrawNoise(VQ_2D_Light& light);
  void DrawColorWaves(VQ_2D_Light& light);
};
