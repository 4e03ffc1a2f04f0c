// The effects that distort the picture drawn so far around their centre (VQ_CentralBased):
// - VQ_ExpandFX pushes the picture out from the centre or pulls it in by the two-amplitude mix
//   (mode 0 +A, other modes up to 1 -B) times the fade; our effect 102 on the screen quad.
// - VQ_RadialWaveFX runs circular waves out of (outward set) or into the centre; our effect
//   103 on the screen quad.
// - VQ_RotationFX turns the picture about the centre on an ellipse of ratio k whose axes are
//   turned by beta degrees, continuously; on the screen quad, effect from the scene (ours:
//   1531). A ratio of 0 binds as 1 (a circle).
// - VQ_BendFX bends the picture about the centre by a constant or oscillating angle (mode 0 -A,
//   other modes up to 1 +A) times the fade, on its 2 x 2 grid or the screen quad by the base
//   mode; effect from the scene (ours: 1532).
//
// Records (each ends with the "VQ_CentralBased" record):
// - "VQ_ExpandFX" 2: A, B (uint32, set), mode (int32, stored); below 2 the mode is increased by 2.
// - "VQ_RadialWaveFX" 3: from version 2 wave amplitude, wavelength, ring aspect (uint32, set) and
//   outward (int32, stored); version 1 has no own fields.
// - "VQ_RotationFX" 1: ellipse factor (uint32, set), axis angle (uint32), reverse (int32).
// - "VQ_BendFX" 2: A, B, bend (uint32, set), mode (int32); below 2 the mode is increased by 3.
#pragma once

#include "screenfx/VQ_EffectBases.h"

// The centring of VQ_CentralBased::Load, then the 2 x 2 grid over the quad (the bend and the
// centred Kolvane effects).
void LoadOnGrid(VQ_CentralBased& object, const VQ_Texture& maskSlot);
// x reduced by period, its sign kept (the clocks' values before they become floats).
float WrapSigned(double x, double period);
// The scene width and height of the current scene frame as floats, 0 or less counted as
// 800 x 600.
void SceneFrameSize(float& width, float& height);

class VQ_ExpandFX : public VQ_CentralBased {
 public:
  static constexpr int kEffectId = 102;
  static constexpr int32_t kVersion = 2;

  VQ_ExpandFX();
  VQ_ExpandFX(const VQ_ExpandFX& other) = default;

  // The clock, then strength = d * fade.
  void Update(double localTime) override;
  // BindCommon, "Center", "amplitude" (strength, 0) or (0, |strength|), the screen quad.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_ExpandFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> forward;
  UINTSclaleTo<float> backward;
  MediaParamT<int> expandMode;
  float strength = 0;
};

class VQ_RadialWaveFX : public VQ_CentralBased {
 public:
  static constexpr int kEffectId = 103;
  static constexpr int32_t kVersion = 3;

  VQ_RadialWaveFX();
  VQ_RadialWaveFX(const VQ_RadialWaveFX& other) = default;

  // "bg_scale_factor", "center", "frequency", "amplitude" and "time", the screen quad.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_RadialWaveFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> waveAmplitude;
  UINTSclaleTo<float> wavelength;
  UINTSclaleTo<float> ringAspect;
  MediaParamT<int> outward;
};

class VQ_RotationFX : public VQ_CentralBased {
 public:
  static constexpr int kEffectId = 1531;

  VQ_RotationFX();
  VQ_RotationFX(const VQ_RotationFX& other) = default;

  // The clock, then angle = t (reverse: -t), reduced by 2 pi * 1024.
  void Update(double localTime) override;
  // "coord_transf", "offset", "mix_color", the screen quad.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_RotationFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The row-vector 2 x 2 matrix bound as "coord_transf" for the current angle.
  void CoordTransform(float out[4]) const;

  UINTSclaleTo<float> ellipse;
  MediaParamT<unsigned int> axisAngle;
  MediaParamT<int> reverse;
  float angle = 0;
};

class VQ_BendFX : public VQ_CentralBased {
 public:
  static constexpr int kEffectId = 1532;
  static constexpr int32_t kVersion = 2;

  VQ_BendFX();
  VQ_BendFX(const VQ_BendFX& other) = default;

  void Load(const VQ_Texture& maskSlot) override { LoadOnGrid(*this, maskSlot); }
  // The clock, then angle = the mix (mode 0 -A, other modes up to 1 +A).
  void Update(double localTime) override;
  // BindCommon, "Center", "Angle" (fade * angle), "Bend", by mode.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_BendFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> amplitudeA;
  UINTSclaleTo<float> amplitudeB;
  UINTSclaleTo<float> bend;
  MediaParamT<int> bendMode;
  float angle = 0;
};
