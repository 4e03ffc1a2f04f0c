// Sparkles (see VQ_SparkleConstructor.h).
#include "sprites/effects/VQ_SparkleConstructor.h"

#include "sprites/effects/EffectSupport.h"

using sprites::UnitDraw;

// Drifts glints at a constant velocity and ties their brightness and size to one pulsing phase.
// UpdateSprite steps the phase first, because both the colour and the half sizes are computed from
// it.
VQ_SparkleConstructor::VQ_SparkleConstructor() { flag = 1; }

bool VQ_SparkleConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_SparkleConstructor", kVersion);
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_SparkleConstructor::Read(VQ_Archive& ar, int32_t) {
  timing.flags |= 1u;
  return sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
}

void VQ_SparkleConstructor::InitSprite(VQ_Sprite& sprite) {
  const float vx = UnitDraw() * 50.0f - 25.0f;
  const float vy = UnitDraw() * 50.0f - 25.0f;
  sprite.velocity = {vx, vy, 0.0f};
  RandomPointInView(sprite.position);
  sprite.phase = UnitDraw();
}

void VQ_SparkleConstructor::UpdateSprite(VQ_Sprite& sprite) {
  sprite.position.x += sprite.velocity.x * viewStep;
  sprite.position.y += sprite.velocity.y * viewStep;
  sprite.StepPhase(*this, true);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
  // With size 80 and scale 1, d is 20: the half sizes are 20 by 20 at phase 0, 30 by 27.5 at phase
  // 0.5 and 40 by 40 at phase 1.
  const float d = static_cast<float>(size.value) * sprite.scale * 0.25f;
  sprite.halfWidth = d * sprite.phase + d;
  sprite.halfHeight = (d * sprite.phase + d) * 0.5f * sprite.phase + d;
}
