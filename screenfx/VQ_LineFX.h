// The effects that act across the line of their VQ_LineBased base, on the 2 x 2 grid or the
// screen quad by the base mode; their effects come from the scene.
// - VQ_PerspectiveFX tilts the picture about the line as if it turned in depth: the angle
//   phi = fade * (mix of P and Q, normalised by the larger) binds "amplitude"
//   (|cos phi| - 1) * m and "p_amplitude" sin phi * depth * m * 10 (ours: 1551). Its Lt is its
//   own: not normalised, it measures about 1 / H of a distance.
// - VQ_StretchFX stretches or squeezes the picture across the line by "amplitude", the
//   two-amplitude mix (mode 0 -B, other modes up to 1 +A) times the fade (ours: 1552).
//
// Records (each ends with the "VQ_LineBased" record):
// - "VQ_PerspectiveFX" 3: P, depth (uint32, set), the mode (int32; version 1: an old kind k),
//   from version 3 Q (uint32, set). A version-1 kind reads as Q = P and mode 3, then k 0 clears
//   Q and k 1 clears P.
// - "VQ_StretchFX" 1: mode (int32, stored), A, B (uint32, set).
#pragma once

#include "screenfx/VQ_EffectBases.h"

class VQ_PerspectiveFX : public VQ_LineBased {
 public:
  static constexpr int kEffectId = 1551;
  static constexpr int32_t kVersion = 3;

  VQ_PerspectiveFX();
  VQ_PerspectiveFX(const VQ_PerspectiveFX& other) = default;

  // The line base's Load, its own Lt, the 2 x 2 grid.
  void Load(const VQ_Texture& maskSlot) override;
  // Lt through the centre along the normal, divided by the length of Ln's (a, b).
  void UpdatePerspectiveLines();
  // The angle and the two values it gives for the current fade and effect time.
  void Amplitudes(float& amplitude, float& pAmplitude) const;
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_PerspectiveFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> forward;
  UINTSclaleTo<float> backward;
  UINTSclaleTo<float> depth;
  MediaParamT<int> perspectiveMode;
};

class VQ_StretchFX : public VQ_LineBased {
 public:
  static constexpr int kEffectId = 1552;

  VQ_StretchFX();
  VQ_StretchFX(const VQ_StretchFX& other) = default;

  // The line base's Load and the 2 x 2 grid.
  void Load(const VQ_Texture& maskSlot) override;
  // The clock, then strength = d * fade.
  void Update(double localTime) override;
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_StretchFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  MediaParamT<int> stretchMode;
  UINTSclaleTo<float> amplitudeA;
  UINTSclaleTo<float> amplitudeB;
  float strength = 0;
};
