// Lightning (see VQ_LightingConstructor.h).
#include "sprites/effects/VQ_LightingConstructor.h"

#include "base/Random.h"
#include "sprites/effects/EffectSupport.h"

using sprites::UnitDraw;

// Runs each lightning sprite as a two-state cycle held in its phase: non-zero while a flash fades,
// zero while it waits. When the delay is over, UpdateSprite calls InitSprite for a new place and
// tilt and lights the flash; when the flash has faded, it draws the next delay. The sprite's one
// timer serves both states, on a different clock in each.
VQ_LightingConstructor::VQ_LightingConstructor() {
  blendMode.value = 1;
  flag = 1;
}

bool VQ_LightingConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_LightingConstructor", kVersion);
  ar->Write(static_cast<uint32_t>(delayMin.value));
  ar->Write(static_cast<uint32_t>(delayMax.value));
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_LightingConstructor::Read(VQ_Archive& ar, int32_t version) {
  // A version 1 record leaves the delays as they were, 100 and 500 on a new object.
  if (version >= 2) {
    uint32_t lo = 0, hi = 0;
    ar->Read(lo);
    ar->Read(hi);
    delayMin.value = lo;
    delayMax.value = hi;
  }
  const bool ok = sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
  timing.flags &= ~1u;
  timing.SetValue(1, nullptr);
  return ok;
}

float VQ_LightingConstructor::DrawDelay() const {
  const uint64_t lo = delayMin.value, hi = delayMax.value;
  // Also catches a minimum above the maximum, which would wrap in the subtraction below.
  if (lo >= hi) return static_cast<float>(static_cast<double>(lo) * 0.01);
  const uint64_t span = hi - lo + 1;
  // With 100 and 500 the span is 401, so a raw draw of 1000 gives 198 + 100 = 298, or 2.98 s.
  const uint64_t pick = static_cast<uint64_t>(base::Rand()) % span + lo;
  return static_cast<float>(static_cast<double>(pick) * 0.01);
}

void VQ_LightingConstructor::InitSprite(VQ_Sprite& sprite) {
  sprite.ShapeFromAspect(static_cast<float>(size.value) * sprite.scale * 0.5f);
  // Needs the shape set just above, as the inset is taken from the sprite.
  RandomPointInViewInset(sprite.position, sprite);
  const base::Matrix turn = base::MatrixRotationZ(UnitDraw() * 0.7853982f - 0.3926991f);
  const float side = (base::Rand() & 1) == 0 ? 1.0f : -1.0f;
  sprite.firstAxis = base::Vec3TransformCoord({side, 0.0f, 0.0f}, turn);
  sprite.secondAxis = base::Vec3TransformCoord({0.0f, 1.0f, 0.0f}, turn);
  sprite.phase = 0.0f;
}

void VQ_LightingConstructor::UpdateSprite(VQ_Sprite& sprite) {
  if (sprite.phase != 0.0f) {
    sprite.phase -= viewStep * 6.0f;
    if (viewTotal - sprite.timer > 0.15) {
      sprite.timer = viewTotal;
      if ((base::Rand() & 1) != 0) sprite.phase = 1.0f;
    }
  } else if (static_cast<double>(sprite.interval) < lastTime - sprite.timer) {
    sprite.timer = lastTime;
    InitSprite(sprite);
    sprite.phase = 1.0f;
    // The flicker test compares with the view total, the wait with the last time, so the timer is
    // restarted on the matching clock at each change of state.
    sprite.timer = viewTotal;
  }
  if (sprite.phase < 0.0f) {
    sprite.phase = 0.0f;
    sprite.timer = lastTime;
    sprite.interval = DrawDelay();
  }
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}
