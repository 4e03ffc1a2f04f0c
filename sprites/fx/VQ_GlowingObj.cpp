// The glow render object (see VQ_GlowingObj.h).
#include "sprites/fx/VQ_GlowingObj.h"

#include <algorithm>

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "sprites/fx/VQ_GlowEffectCtrl.h"

// Draws glowing sprites in up to three passes, using an off-screen target obtained from the
// document under a key made for this object. Each update steps the clone and rewrites the quads,
// which both the glow pass and the final sprite pass then draw. The composite between them reads
// the finished glow target, so the passes must keep their order.
VQ_GlowingObj::VQ_GlowingObj(VQ_GlowEffectCtrl* clone) : VQ_ABObj(clone), glow_(clone) {
  key_.id = base::NewGuid();
  key_.flag = 1;
  effect = clone;
  BindSpriteCount(&clone->spriteCount);
  clone->CreateDeviceObjects();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    glowTarget_ = manager->GetRenderTarget(key_);
    if (glowTarget_ != nullptr) glowTarget_->Create(kGlowSize, kGlowSize);
  }
}

VQ_GlowingObj::~VQ_GlowingObj() = default;

void VQ_GlowingObj::Update(double localTime) {
  // Runs before the sprites, as the discharge restarts its segment index here and each sprite then
  // takes the next segment. It also precedes the clock step, so it sees the view time of the
  // update before.
  glow_->UpdateGlow();
  glow_->StepClocks(localTime);
  for (VQ_Sprite& sprite : sprites) glow_->UpdateSprite(sprite);
  WriteQuads(*glow_);
}

gfx::Texture* VQ_GlowingObj::FrameTexture() const { return glow_->spriteTexture.Get(); }

int VQ_GlowingObj::BlendMode() const { return glow_->blendMode.value; }

int VQ_GlowingObj::SpriteCount() const {
  // Capped by what the buffer holds, so a larger sprite count cannot make the plain draw run past
  // the quads.
  return static_cast<int>(std::min(glow_->GetSpriteCount(), BufferQuads()));
}

void VQ_GlowingObj::Draw(VQ_2D_Light* target) {
  gfx::Device* device = GetResourceDevice();
  if (target == nullptr || device == nullptr) return;
  gfx::Effect* e = glow_->effect.Get();
  if (e == nullptr) {
    // The light map was switched to a clear buffer for this object: keep the picture so far,
    // then the sprites as a plain array.
    target->KeepPictureSoFar();
    target->DrawSprites(this);
    return;
  }
  const base::Vec4 blend = glow_->BlendColor();
  const bool haveGlow = glowTarget_ != nullptr && glowTarget_->current;
  if (haveGlow) {
    e->SetTexture("Texture1", glow_->glowTexture.Get());
    e->SetTechnique("Blend_Max");
    glowTarget_->BeginRender(*glowTarget_);
    target->BeginTarget(glowTarget_->width, glowTarget_->height, 3);
    // A max blend never darkens, so without this clear the glow of earlier frames would stay in
    // the target.
    device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
    target->DrawGeometryWithEffect(*this, e);
    glowTarget_->EndRender();
    target->EndTarget();
    // Every blend mode other than 1 takes the normal technique.
    e->SetTechnique(glow_->blendMode.value == 1 ? "Blend_Screen" : "Blend_Normal");
    e->SetVector("BlendColor", blend);
    e->SetTexture("Texture1", target->EffectBackground());
    e->SetTexture("Texture2", glowTarget_->current.Get());
    target->DrawWithEffect(target->GetScreenQuad(), e);
  } else {
    target->KeepPictureSoFar();
  }
  e->SetTechnique("Common");
  e->SetTexture("Texture1", glow_->spriteTexture.Get());
  target->DrawGeometryWithEffect(*this, e);
}
