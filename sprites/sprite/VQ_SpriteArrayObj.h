// The render object of the plain sprite effects: it owns the effect clone and the sprite
// geometry with the picture's frames, and an overlay picture when the effect names one. Every
// frame it steps the effect's clocks, updates every sprite, steps the picture's frames by the
// sprite clock and writes the quads; the slide's 2D light draws them through its fixed-function
// sprite draw (VQ_2D_Light::DrawSprites).
//
// Pictures by the effect's image kind: 1 a library picture pack (GetResourceTextures), 2 a
// multi-frame picture in the top-left of its textures (GetImageTextures with filter 1; every
// quad then shows u 0..extent u, v 0..extent v), anything else GetTextures. A picture without a
// texture draws nothing (logged once). Static geometry is written at the first update and then
// only when the picture's frame changes.
#pragma once

#include <vector>

#include "scene/objects/VQ_ABObj.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/sprite/ParticleGeomArray.h"

class VQ_BaseSpriteProp;

class VQ_SpriteArrayObj : public VQ_ABObj,
                          public AnimatedTexture<ParticleGeomArray>,
                          public VQ_SpriteBatch {
 public:
  // Takes over the clone: its pictures, its sprites (through its sprite count) and overlay.
  explicit VQ_SpriteArrayObj(VQ_BaseSpriteProp* clone);
  ~VQ_SpriteArrayObj() override;

  void Draw(VQ_2D_Light* target) override;
  // The timeline and the effect's run-time state restart, then every sprite's timers; the
  // sprites stay where they are.
  void Reset() override;
  void Update(double localTime) override;
  // The effect's own hit test.
  bool HitTest(const base::Vec2& point, int unused) override;
  // Per sprite the axis-aligned bounds of its quad.
  void CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;

  // ---- what DrawSprites draws ----
  const VQ_IndexedMesh<DX_V::PCT>& SpriteGeometry() const override { return *this; }
  gfx::Texture* FrameTexture() const override { return CurrentTexture(); }
  VQ_Texture GetTexture() const override { return overlay; }
  int BlendMode() const override;
  int SpriteCount() const override;

  VQ_BaseSpriteProp* Effect() const { return effect; }

  VQ_Texture overlay;

 private:
  bool written_ = false;  // the quads were written at least once
  bool noPictureLogged_ = false;
};
