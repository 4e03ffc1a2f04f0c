// The FX render object (see VQ_FXObj.h).
#include "sprites/fx/VQ_FXObj.h"

#include "screenfx/VQ_2D_Light.h"
#include "sprites/fx/VQ_BaseFXCtrl.h"

// Joins an effect clone to its sprite geometry: updates step the clone and refill the quads, and
// drawing asks the clone to set its effect up first.
VQ_FXObj::VQ_FXObj(VQ_BaseFXCtrl* clone) : VQ_ABObj(clone), fx_(clone) {
  effect = clone;
  BindSpriteCount(&clone->spriteCount);
  clone->CreateDeviceObjects();
}

VQ_FXObj::~VQ_FXObj() = default;

void VQ_FXObj::Draw(VQ_2D_Light* target) {
  if (target == nullptr) return;
  if (fx_->PrepareDraw(target, *this)) target->DrawGeometryWithEffect(*this, fx_->effect.Get());
}

void VQ_FXObj::Update(double localTime) {
  fx_->StepClocks(localTime);
  // The clocks step first because a sprite update may read them, as the explosion does with the
  // view total.
  for (VQ_Sprite& sprite : sprites) fx_->UpdateSprite(sprite);
  WriteQuads(*fx_);
}
