// Fire: two scrolling textures (a pattern and a noise picture) shape flames between two
// colours over the effect's quad, drawn on an 8 x 8 grid through our effect 92 ("Main"). The
// flame light embeds one and draws it over its own band with "AsEffect", which reads only what
// BindShared binds (the shared effect holds another fire's colours and mask).
//
// The effect has its own vertex code (gl_Position = WorldViewProj * position); the mask and the
// picture so far are read at position * bg_scale_factor. The base mode does not change the
// technique. Both draws keep the device's clip planes as they were, so a per-monitor pass cuts
// the fire at the monitor's edge as it cuts every other draw.
//
// Record "VQ_FireFX" 3: tip colour, base colour, extra value (int32, stored), pattern and noise
// links (path, key; their bytes stored with the scene), density, brightness, texture width
// (uint32, set), then the "VQ_FX_Constructor" record. Version 2 also holds the quad (12 floats)
// before the colours and the base's extra int after the links; a version-1 record holds only
// the base record.
#pragma once

#include "scene/params/ColorParams.h"
#include "screenfx/VQ_FX_Constructor.h"

class VQ_FireFX : public VQ_FX_Constructor {
 public:
  static constexpr int kEffectId = 92;
  static constexpr int kPatternId = 93;
  static constexpr int kNoiseId = 8;
  static constexpr int32_t kVersion = 3;

  VQ_FireFX();
  VQ_FireFX(const VQ_FireFX& other) = default;
  ~VQ_FireFX() override = default;

  // The base's Load, the current frames of the pattern and the noise picture, the 8 x 8 grid.
  void Load(const VQ_Texture& maskSlot) override;
  // The quad's corners with u from 0 to 1 / texture width (a width of 0 counts as 0.01).
  void UpdateGrid() override;
  // What both draws bind: "WorldViewProj" of the geometry's frame, "ViewProj", "Noise",
  // "Pattern" and the three scrolls "c11" to "c13" (bound modulo 1).
  void BindShared(const VQ_Frame& geometry);
  // The scene-object draw: BindShared, the colours, "bg_scale_factor", "Mask", "Background",
  // "Brightness" and "Density" by the fade, "Main" on the grid.
  void BindAndDraw(VQ_2D_Light& light) override;
  // The flame light's draw of its band: BindShared, "AsEffect", the light's DrawWithEffect.
  void DrawAsEffect(VQ_2D_Light& light, const VQ_SimpleMesh<DX_V::PT>& geometry);
  bool CoversTarget() const override { return false; }
  VQ_FX_Constructor* Clone() const override { return new VQ_FireFX(*this); }
  int FallbackEffectId() const override { return kEffectId; }
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  SmartCOLORREF tipColor{0x0000FFFFu};
  SmartCOLORREF baseColor{0x000000FFu};
  MediaParamT<int> extraValue;
  VQ_ImageFileLink pattern{kPatternId, kLibraryFileName};
  VQ_ImageFileLink noise{kNoiseId, kLibraryFileName};
  UINTSclaleTo<float> density;
  UINTSclaleTo<float> brightness;
  UINTSclaleTo<float> textureWidth;
  VQ_Texture patternTexture;
  VQ_Texture noiseTexture;
};
