// The cloud effect: a cloud image stretched over the effect's quad, coloured between two
// colours, cut by a threshold and a density, shaped by its transform values and drifting
// against its direction as the effect time runs (its VQ_DirectionBased base).
//
// It does not read the picture drawn so far: "Background" is the cloud frame held at Load and
// its grid carries the quad's own uv 0..1. On the screen quad (modes 1 and 2) the effect maps
// the screen uv back into the quad through "mask_tex_shift"; it never covers the target, so
// the picture so far goes down first and the clouds blend over it in every mode. A cloud image
// that yields no frame draws nothing, as a missing effect does. Its effect comes from the
// scene (ours: 1521).
//
// Record "VQ_CloudFX" 1: colour 1, colour 2 (int32 COLORREF, stored), cloud image and second
// image (path, key; their bytes stored with the scene; the second is stored and copied, never
// loaded), threshold, density (uint32, set), the cloud parameters (transform scale, height,
// texture shift (uint32, set), flip (int32, stored), two spare values (uint32, set)), then the
// "VQ_DirectionBased" record.
#pragma once

#include "scene/params/ColorParams.h"
#include "screenfx/VQ_EffectBases.h"

namespace gfx {
class Effect;
}

struct VQ_CloudParams {
  VQ_CloudParams();

  // "PX_Transform" (k - 1) / k, "PY_TransformH" h / k + 1, "PY_TransformZ" h, "tex_shift"
  // (1, f ? -1 : 1, -e, f ? 1 : 0).
  void Bind(gfx::Effect& effect) const;
  void Write(VQ_Archive& ar) const;
  void Read(VQ_Archive& ar);

  UINTSclaleTo<float> transformScale;
  UINTSclaleTo<float> transformHeight;
  UINTSclaleTo<float> textureShift;
  MediaParamT<int> flip;
  UINTSclaleTo<float> spare1;
  UINTSclaleTo<float> spare2;
};

class VQ_CloudFX : public VQ_DirectionBased {
 public:
  static constexpr int kEffectId = 1521;

  VQ_CloudFX();
  VQ_CloudFX(const VQ_CloudFX& other) = default;
  ~VQ_CloudFX() override = default;

  // The cloud image's frames (shared), the base's Load, the 2 x 2 grid and UpdateGrid.
  void Load(const VQ_Texture& maskSlot) override;
  // The grid with the quad's positions and uv 0..1; "mask_tex_shift" = the quad's width and
  // left edge, height and top edge in screen texture coordinates.
  void UpdateGrid() override;
  void BindAndDraw(VQ_2D_Light& light) override;
  bool CoversTarget() const override { return false; }
  VQ_FX_Constructor* Clone() const override { return new VQ_CloudFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  SmartCOLORREF color1{0u};
  SmartCOLORREF color2{0u};
  VQ_ImageFileLink cloudImage;
  VQ_ImageFileLink secondImage;
  UINTSclaleTo<float> threshold;
  UINTSclaleTo<float> density;
  VQ_CloudParams params;
  VQ_TextureSet cloudFrames;
  float maskTexShift[4] = {0, 0, 0, 0};
};
