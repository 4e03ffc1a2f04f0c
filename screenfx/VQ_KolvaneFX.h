// The Kolvane distortions: the picture drawn so far read along a flow F that cycles with
// "Shift" = frac(t / 2 pi) (two phases half a cycle apart blend so that the wrap never shows),
// on the 2 x 2 grid or the screen quad by the base mode; their effects come from the scene.
// - VQ_KolvaneLinear (VQ_DirectionBased): F = the direction times the amplitude (ours: 1541).
// - VQ_KolvaneRadial (VQ_CentralBased): F towards or away from the centre (ours: 1542).
// - VQ_KolvaneVortical (VQ_CentralBased): F along an ellipse about the centre whose axes are
//   turned by beta degrees (ours: 1543).
// None scales its strength by the fade.
//
// Records:
// - "VQ_KolvaneLinear" 1: no fields, the "VQ_DirectionBased" record.
// - "VQ_KolvaneRadial" 2: amplitude (uint32, set), from version 2 the mode (int32; version 1:
//   0), the "VQ_CentralBased" record.
// - "VQ_KolvaneVortical" 1: ellipse deformation (uint32, set), axis angle (uint32), mode
//   (int32), amplitude (uint32, set), the "VQ_CentralBased" record.
#pragma once

#include "screenfx/VQ_CentralFX.h"

// "Shift" for the effect time t: frac(t / 6.2831855), the floor in double.
float KolvaneShift(double t);

class VQ_KolvaneLinear : public VQ_DirectionBased {
 public:
  static constexpr int kEffectId = 1541;

  VQ_KolvaneLinear();
  VQ_KolvaneLinear(const VQ_KolvaneLinear& other) = default;

  // The base's Load, then the 2 x 2 grid.
  void Load(const VQ_Texture& maskSlot) override;
  // BindCommon, "Direction" (direction * A), "Shift", by mode.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_KolvaneLinear(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  // The class has no fields: the "VQ_DirectionBased" record follows at once.
  bool Read(VQ_Archive& ar, int32_t version);
};

class VQ_KolvaneRadial : public VQ_CentralBased {
 public:
  static constexpr int kEffectId = 1542;
  static constexpr int32_t kVersion = 2;

  VQ_KolvaneRadial();
  VQ_KolvaneRadial(const VQ_KolvaneRadial& other) = default;

  void Load(const VQ_Texture& maskSlot) override { LoadOnGrid(*this, maskSlot); }
  // BindCommon, "Center", "Amplitude" (mode 0: (0, a), else (a, 0)), "Shift", by mode.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_KolvaneRadial(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> amplitude;
  MediaParamT<int> radialMode;
};

class VQ_KolvaneVortical : public VQ_CentralBased {
 public:
  static constexpr int kEffectId = 1543;

  VQ_KolvaneVortical();
  VQ_KolvaneVortical(const VQ_KolvaneVortical& other) = default;

  void Load(const VQ_Texture& maskSlot) override { LoadOnGrid(*this, maskSlot); }
  // BindCommon, "Center", "r_matrix2" (rotation by beta), "r_matrix3" (by -beta),
  // "ElipsDeform", "Amplitude" (mode 1: -a), "Shift", by mode.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_KolvaneVortical(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> ellipseDeform;
  MediaParamT<unsigned int> axisAngle;
  MediaParamT<int> vorticalMode;
  UINTSclaleTo<float> amplitude;
};
