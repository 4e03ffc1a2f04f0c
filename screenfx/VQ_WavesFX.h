// Effects that ripple the picture so far on the whole screen quad: travelling waves in one
// direction (VQ_WavesFX) and an all-over wobble (VQ_UnderwaterFX, not a scene class of its own:
// the underwater light embeds one).
//
// Records (each ends with the "VQ_FX_Constructor" record):
// - "VQ_WavesFX" 1: amplitude, period (uint32, set), direction (uint32, degrees), wave kind
//   (int32; both stored: the clone's copy recomputes the vectors).
// - "VQ_UnderwaterFX" 1: amplitude, period (uint32, set).
#pragma once

#include "scene/params/MediaControls.h"
#include "screenfx/VQ_FX_Constructor.h"

class VQ_WavesFX : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 77;

  VQ_WavesFX();
  VQ_WavesFX(const VQ_WavesFX& other);
  ~VQ_WavesFX() override = default;

  // R = rotation by 360 - direction degrees (in 32-bit wrap, so 450 acts as 90): direction
  // vector (1, 0) R; displacement (-1, 0) R for a non-zero wave kind, else (0, 1) R.
  void UpdateDirection();
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_WavesFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> amplitude;
  UINTSclaleTo<float> period;
  MediaParamT<unsigned int> direction;
  MediaParamT<int> waveKind;
  base::Vec4 directionVector{1, 0, 0, 0};
  base::Vec4 displacement{0, 1, 0, 0};

 private:
  void BindCallbacks();
  MediaCtrlHolder<VQ_WavesFX> holder_{this, false};
};

class VQ_UnderwaterFX : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 88;

  VQ_UnderwaterFX();
  VQ_UnderwaterFX(const VQ_UnderwaterFX&) = default;
  ~VQ_UnderwaterFX() override = default;

  // "frequency" (aspect / period, 1 / period), "amplitude", "time" = t * 0.08.
  void BindAndDraw(VQ_2D_Light& light) override;
  VQ_FX_Constructor* Clone() const override { return new VQ_UnderwaterFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  UINTSclaleTo<float> amplitude;
  UINTSclaleTo<float> period;
};

// A time value bound to an effect whose shader uses it only in sin: reduced mod 2 pi.
float WrappedTime(double t);
