// Sprites with a glow: the glow picture (the overlay link) is drawn into a 512 x 512 target of
// the object's own with a max blend, composited over the picture so far in the glow colour
// (screened for blend mode 1, else blended over), then the sprite picture (the image link) is
// added on top. Drawn by VQ_GlowingObj; the discharge is the one concrete subclass.
//
// Record "VQ_GlowEffectCtrl", version 1: glow colour (int32 COLORREF), glow strength (uint32,
// percent), then the "VQ_FXParticleSystemCtrl" record.
#pragma once

#include <cstdint>

#include "scene/resources/VQ_TextureRecords.h"
#include "sprites/fx/VQ_FXParticleSystemCtrl.h"

class VQ_GlowEffectCtrl : public VQ_FXParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;
  // Our library's glow effect ("Blend_Max", "Blend_Screen", "Blend_Normal", "Common").
  static constexpr int kGlowEffectId = 97;

  VQ_GlowEffectCtrl();
  VQ_GlowEffectCtrl(const VQ_GlowEffectCtrl&) = default;
  ~VQ_GlowEffectCtrl() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // A VQ_GlowingObj over a clone.
  ZQK_RenderObj* CreateRenderObject() override;
  // The effect, then the glow picture (the overlay link's current frame) and the sprite
  // picture (the image link's).
  void CreateDeviceObjects() override;
  int FallbackEffectId() const override { return kGlowEffectId; }
  // Run first in every update of the render object; nothing here.
  virtual void UpdateGlow() {}

  // The composite's "BlendColor": (r, g, b) / 255 of the glow colour, alpha the glow strength
  // times the timeline value.
  base::Vec4 BlendColor() const;

  SmartCOLORREF glowColour{0u};
  UINTSclaleTo<float> glowStrength;  // percent, result a fraction
  VQ_Texture glowTexture;
  VQ_Texture spriteTexture;

 protected:
  // The glow picture and the sprite picture from the links (the current frames).
  void LoadGlowTextures();
};
