// Fog (see VQ_FogConstructor.h).
#include "sprites/effects/VQ_FogConstructor.h"

#include <cmath>

#include "sprites/effects/EffectSupport.h"

using sprites::UnitDraw;

namespace {

// `axis` turned by the step rotation, at unit length again.
base::Vec3 Turned(base::Vec3 axis, const base::Matrix& rotation) {
  const base::Vec3 turned = sprites::TurnAboutZ(axis, rotation);
  const float length = std::sqrt(base::Vec3Dot(turned, turned));
  // An axis of zero length is handed back unchanged, which avoids a division by zero.
  return length > 0.0f ? turned * (1.0f / length) : axis;
}

}  // namespace

VQ_FogConstructor::VQ_FogConstructor() {
  phaseMin = 0.2f;
  phaseMax = 1.0f;
  transparency.SetValue(50, nullptr);
  timing.flags |= 1u;
  timing.timeMode.value = 1;
}

bool VQ_FogConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FogConstructor", kVersion);
  ar->Write(maxSpeedX);
  ar->Write(maxSpeedY);
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_FogConstructor::Read(VQ_Archive& ar, int32_t) {
  ar->Read(maxSpeedX);
  ar->Read(maxSpeedY);
  return sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
}

void VQ_FogConstructor::InitSprite(VQ_Sprite& sprite) {
  RandomPointInView(sprite.position);
  sprite.velocity.x = UnitDraw() * 2.0f * maxSpeedX - maxSpeedX;
  sprite.velocity.y = UnitDraw() * 2.0f * maxSpeedY - maxSpeedY;
  sprite.phase = UnitDraw();
  // The sign of the draw sets the direction of the turn: 0.75 gives 0.002 rad per update, 0.25
  // gives -0.002. The matrix is kept in the sprite, so the updates need no sine or cosine.
  sprite.stepRotation = base::MatrixRotationZ(UnitDraw() * 0.008f - 0.004f);
}

void VQ_FogConstructor::UpdateSprite(VQ_Sprite& sprite) {
  base::Vec3& p = sprite.position;
  base::Vec3& v = sprite.velocity;
  p.x += v.x * viewStep;
  p.y += v.y * viewStep;
  sprite.StepPhase(*this, false);
  // The centre is tested, not the puff's rim, so a puff hangs partly outside before it turns.
  // Forcing the sign, instead of negating it, stops a puff that is still outside from reversing on
  // every update.
  if (p.y > frameView.bottom) v.y = -std::fabs(v.y);
  if (p.y < frameView.top) v.y = std::fabs(v.y);
  if (p.x < frameView.left) v.x = std::fabs(v.x);
  if (p.x > frameView.right) v.x = -std::fabs(v.x);
  // Both axes turn by the same matrix, which keeps the angle between them.
  sprite.firstAxis = Turned(sprite.firstAxis, sprite.stepRotation);
  sprite.secondAxis = Turned(sprite.secondAxis, sprite.stepRotation);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}
