// God rays (see VQ_GodRayConstructor.h).
#include "sprites/effects/VQ_GodRayConstructor.h"

#include "base/Random.h"
#include "sprites/effects/EffectSupport.h"

// Runs leaning shafts of light and supplies the random draw that the other sprite effects share.
// InitSprite fixes a shaft's lean and gives it a place, drift and phase; UpdateSprite then moves
// it, steps the pulse and recolours it from the new phase. The lean is not recomputed per update,
// so a changed tilt shows only when a sprite is initialised again.
float sprites::UnitDraw() {
  // Both operands become float first, since an integer division would give 0 for nearly every
  // draw.
  return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax);
}

using sprites::UnitDraw;

bool VQ_GodRayConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_GodRayConstructor", kVersion);
  ar->Write(static_cast<uint32_t>(tilt.value));
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_GodRayConstructor::Read(VQ_Archive& ar, int32_t) {
  uint32_t t = 0;
  ar->Read(t);
  tilt.value = t;
  return sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
}

void VQ_GodRayConstructor::InitSprite(VQ_Sprite& sprite) {
  const float w = SceneWidth(), h = SceneHeight();
  sprite.directionFactors = {0.0f, 0.0f, 0.0f};
  sprite.position.x = UnitDraw() * (w * right - w * left) + w * left;
  sprite.position.y = (h * bottom - h * top) * 0.5f;
  sprite.position.z = 0.0f;
  sprite.velocity = {UnitDraw() * 20.0f - 10.0f, 0.0f, 0.0f};
  sprite.halfWidth = static_cast<float>(size.value) * 0.5f;
  sprite.halfHeight = h * 0.5f;
  const unsigned int t = tilt.value;
  // A tilt of 90 stays 90 degrees and stands upright; 80 becomes 100 degrees, a lean of about
  // -0.18.
  const float degrees = static_cast<float>((t < 180u ? 180u : 360u) - t);
  sprite.secondAxis = {sprites::AxisLean(degrees * 3.14159265358979f / 180.0f), 1.0f, 0.0f};
  sprite.phase = UnitDraw();
}

void VQ_GodRayConstructor::UpdateSprite(VQ_Sprite& sprite) {
  if (viewTotal - sprite.timer > 0.25) {
    sprite.timer = viewTotal;
    if ((base::Rand() & 1) != 0) sprite.velocity = {UnitDraw() * 20.0f - 10.0f, 0.0f, 0.0f};
  }
  sprite.position.x += sprite.velocity.x * viewStep;
  sprite.position.y += sprite.velocity.y * viewStep;
  sprite.StepPhase(*this, true);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}
