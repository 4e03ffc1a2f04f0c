// The render object of the glow effects: the effect clone, the sprite geometry and a 512 x 512
// glow target of its own (kept by the document under a new GUID key). It draws into the slide's
// light map (DrawsToLightMap while visible), so its composite replaces the picture so far:
//   1. "Blend_Max": the glow picture on every sprite into the cleared glow target;
//   2. "Blend_Screen" (blend mode 1) or "Blend_Normal": the glow target in the glow colour over
//      the picture so far, through the screen quad;
//   3. "Common": the sprite picture added on every sprite.
// Without an effect the picture so far is kept and the sprites are drawn as a plain array (the
// sprite picture, fixed-function); without a glow target the glow is left out.
#pragma once

#include "scene/objects/VQ_ABObj.h"
#include "scene/resources/ZQK_GuidKey.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/sprite/ParticleGeomArray.h"

class VQ_GlowEffectCtrl;
class ZQK_RenderTarget;

class VQ_GlowingObj : public VQ_ABObj, public ParticleGeomArray, public VQ_SpriteBatch {
 public:
  static constexpr int kGlowSize = 512;

  // Takes over the clone: its sprites, its device objects, the glow target.
  explicit VQ_GlowingObj(VQ_GlowEffectCtrl* clone);
  ~VQ_GlowingObj() override;

  void Draw(VQ_2D_Light* target) override;
  int DrawsToLightMap() override { return visible ? 1 : 0; }
  void Update(double localTime) override;

  // ---- the plain draw without an effect ----
  const VQ_IndexedMesh<DX_V::PCT>& SpriteGeometry() const override { return *this; }
  gfx::Texture* FrameTexture() const override;
  VQ_Texture GetTexture() const override { return VQ_Texture(); }
  int BlendMode() const override;
  int SpriteCount() const override;

  VQ_GlowEffectCtrl* Effect() const { return glow_; }
  ZQK_RenderTarget* GlowTarget() const { return glowTarget_; }
  const ZQK_GuidKey& Key() const { return key_; }

 private:
  VQ_GlowEffectCtrl* glow_;  // the clone, owned by the VQ_ABObj part
  ZQK_RenderTarget* glowTarget_ = nullptr;  // held by the document
  ZQK_GuidKey key_;
};
