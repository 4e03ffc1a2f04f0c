// Fish, ghosts and birds (see VQ_FishConstructor.h).
#include "sprites/effects/VQ_FishConstructor.h"

#include <cmath>

#include "base/Random.h"
#include "scene/timing/TimeLines.h"
#include "sprites/effects/EffectSupport.h"

using sprites::UnitDraw;

namespace {

// A fresh draw in [-limit, limit].
float Spread(float limit) { return UnitDraw() * 2.0f * limit - limit; }

}  // namespace

// The speeds precede the base record, and Read takes them back in the same order. The base writes
// its own head, so the records nest.
bool VQ_FishConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FishConstructor", kVersion);
  ar->Write(maxSpeedX);
  ar->Write(maxSpeedY);
  return VQ_BaseSpriteProp::Write(ar);
}

// Starts behind this record's own head: the caller has consumed it and passes its version in. The
// base record's head is read by ReadBaseRecord.
bool VQ_FishConstructor::Read(VQ_Archive& ar, int32_t) {
  ar->Read(maxSpeedX);
  ar->Read(maxSpeedY);
  return sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
}

bool VQ_FishConstructor::IsExportFrameFull(int&) { return exportFlag != 0; }

void VQ_FishConstructor::InitSprite(VQ_Sprite& sprite) { FishInit(sprite); }
void VQ_FishConstructor::UpdateSprite(VQ_Sprite& sprite) { FishUpdate(sprite); }

void VQ_FishConstructor::FishInit(VQ_Sprite& sprite) {
  const float vx = Spread(maxSpeedX);
  const float vy = Spread(maxSpeedY);
  sprite.velocity = {vx, vy, 0.0f};
  RandomPointInView(sprite.position);
  // Comes after the velocity is set, because the sign of its x decides which way the fish faces.
  ShapeSprite(sprite);
}

void VQ_FishConstructor::ShapeSprite(VQ_Sprite& sprite) {
  sprite.ShapeFromAspect(static_cast<float>(size.value) * sprite.scale * 0.5f);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
  if (sprite.velocity.x < 0.0f) sprite.halfWidth = -sprite.halfWidth;
}

void VQ_FishConstructor::FishUpdate(VQ_Sprite& sprite) {
  base::Vec3& p = sprite.position;
  base::Vec3& v = sprite.velocity;
  p.x += v.x * viewStep;
  p.y += v.y * viewStep;
  // A fish facing left carries a negative half width, so the edge tests need the magnitude.
  const float half_width = std::fabs(sprite.halfWidth);
  // With the left edge at 0 and a half width of 20, the turn comes once x is below -20. The speed
  // gets a fixed sign instead of being negated, so a fish still outside on the next update keeps
  // heading inwards.
  if (frameView.left > p.x + half_width) {
    v.x = std::fabs(v.x);
    sprite.halfWidth = half_width;
    exportFlag = 1;
  } else if (p.x - half_width > frameView.right) {
    v.x = -std::fabs(v.x);
    sprite.halfWidth = -half_width;
    exportFlag = 1;
  }
  // Here the near side counts: with the top at 0 and a half height of 10, the bounce comes once y
  // is below 10. A fish taller than the view can meet both tests, and the top one wins.
  if (frameView.top > p.y - sprite.halfHeight) {
    v.y = std::fabs(v.y);
    exportFlag = 1;
  } else if (p.y + sprite.halfHeight > frameView.bottom) {
    v.y = -std::fabs(v.y);
    exportFlag = 1;
  }
  // The timer restarts whether or not the draw below changes the course, so a fish gets about one
  // even chance per second.
  if (lastTime - sprite.timer > 1.0) {
    sprite.timer = lastTime;
    if ((base::Rand() & 1) != 0) {
      // Only the size of the x speed is new. Its sign is kept, so the mirrored half width still
      // matches the motion: a draw of -30 for a fish moving at 50 gives 30.
      v.x = std::copysign(Spread(maxSpeedX), v.x);
      v.y = Spread(maxSpeedY);
      v.z = 0.0f;
      exportFlag = 1;
    }
  }
}

VQ_GhostConstructor::VQ_GhostConstructor() {
  maxSpeedX = 50.0f;
  maxSpeedY = 50.0f;
  phaseSpeed = 0.66f;
  transparency.SetValue(50, nullptr);
  scaleMin = 1.0f;
  scaleMax = 1.0f;
  timing.flags |= 1u;
  timing.timeMode.value = 1;
}

bool VQ_GhostConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_GhostConstructor", kVersion);
  return VQ_FishConstructor::Write(ar);
}

bool VQ_GhostConstructor::Read(VQ_Archive& ar, int32_t version) {
  const bool ok = sprites::ReadBaseRecord<VQ_FishConstructor>(ar, *this);
  // Done after the base record is read, so the stored timing cannot replace the timeline built
  // here.
  if (version < 2) {
    // The first ghosts had no timeline of their own: they come and go at random.
    auto* timeline =
        static_cast<ZQK_RandomTimeLine*>(ZQK_Timing::CreateByName(u"ZQK_RandomTimeLine"));
    // Without the timeline the ghost keeps the timing it read, and the result still reports only
    // the base record's success.
    if (timeline != nullptr) {
      ZQK_RandomTimes& times = timeline->times;
      times.waitRange.min.value = 0;
      times.waitRange.max.value = 0;
      times.onRange.min.value = 0;
      times.onRange.max.value = 0;
      times.fadeIn.SetValue(150);
      times.fadeIn.NotifyAll(nullptr);
      times.fadeOut.SetValue(150);
      times.fadeOut.NotifyAll(nullptr);
      timing.value = 1;
      timing.SetTiming(timeline);
    }
  }
  return ok;
}

void VQ_GhostConstructor::InitSprite(VQ_Sprite& sprite) {
  FishInit(sprite);
  sprite.phase = UnitDraw();
}

void VQ_GhostConstructor::UpdateSprite(VQ_Sprite& sprite) {
  FishUpdate(sprite);
  const ZQK_Timing* timeline = timing.Current();
  // A ghost with no timeline counts as on, so it is not moved for having been off.
  const int state = timeline != nullptr ? timeline->GetState() : ZQK_Timing::kOn;
  if (state == ZQK_Timing::kOff) {
    wasOff = 1;
  } else if (wasOff != 0) {
    FishInit(sprite);
    sprite.phase = UnitDraw();
    exportFlag = 1;
    wasOff = 0;
  }
  // Replaces any phase set above, including the random one just drawn. The colour is built again
  // because the one from FishInit used the earlier phase.
  sprite.phase = TimelineValue();
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}

VQ_BirdConstructor::VQ_BirdConstructor() {
  maxSpeedX = 80.0f;
  maxSpeedY = 50.0f;
}

bool VQ_BirdConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BirdConstructor", kVersion);
  return VQ_FishConstructor::Write(ar);
}

bool VQ_BirdConstructor::Read(VQ_Archive& ar, int32_t) {
  return sprites::ReadBaseRecord<VQ_FishConstructor>(ar, *this);
}

void VQ_BirdConstructor::UpdateSprite(VQ_Sprite& sprite) {
  // Goes first, since it may draw a new, slow velocity that the checks below must see in the same
  // update.
  FishUpdate(sprite);
  base::Vec3& v = sprite.velocity;
  if (std::fabs(v.y) < 0.7f * maxSpeedY) v.y = v.y * 0.3f / 0.7f + 0.7f * maxSpeedY;
  // With a top speed of 80 the floor is 56, and a draw of 0.5 gives 0.5 x 24 + 56 = 68. The sign
  // is kept so that the bird still faces its motion.
  if (std::fabs(v.x) < 0.7f * maxSpeedX)
    v.x = std::copysign(UnitDraw() * (maxSpeedX - 0.7f * maxSpeedX) + 0.7f * maxSpeedX, v.x);
}
