// The plain sprite-array render object (see VQ_SpriteArrayObj.h).
#include "sprites/sprite/VQ_SpriteArrayObj.h"

#include <algorithm>

#include "gfx/Log.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "sprites/sprite/VQ_BaseSpriteProp.h"

VQ_SpriteArrayObj::VQ_SpriteArrayObj(VQ_BaseSpriteProp* clone) : VQ_ABObj(clone) {
  // Without a document manager the textures stay unset, and Draw then logs once and draws nothing.
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    if (clone->imageKind == 1)
      SetTextures(manager->GetResourceTextures(clone->imageLink));
    else if (clone->imageKind == 2)
      SetTextures(manager->GetImageTextures(clone->imageLink, 1));
    else
      SetTextures(manager->GetTextures(clone->imageLink));
  }
  effect = clone;
  BindSpriteCount(&clone->spriteCount);
  // The overlay takes the one frame that is current now; Update steps the frames of the main
  // picture only.
  if (!clone->overlayLink.GetPath().empty()) {
    if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
      overlay = VQ_Texture(manager->GetTextures(clone->overlayLink).CurrentFrame());
  }
}

VQ_SpriteArrayObj::~VQ_SpriteArrayObj() = default;

void VQ_SpriteArrayObj::Draw(VQ_2D_Light* target) {
  if (target == nullptr) return;
  if (CurrentTexture() == nullptr) {
    if (!noPictureLogged_) {
      noPictureLogged_ = true;
      gfx::Log("sprite effect \"" + base::ToUtf8(effect->name) +
               "\": its picture has no texture; the sprites are not drawn");
    }
    return;
  }
  target->DrawSprites(this);
}

// The sprites' timers hold view times, so they must go back together with the effect's clock; a
// timer kept from before would lie ahead of the restarted clock.
void VQ_SpriteArrayObj::Reset() {
  ZQK_RenderObj::Reset();
  for (VQ_Sprite& sprite : sprites) sprite.ClearTimers();
}

// The clocks step first because the sprite updates and StepFrame read them. Sprites and picture
// frames advance even with static geometry; only the writing of the quads is skipped then.
void VQ_SpriteArrayObj::Update(double localTime) {
  VQ_BaseSpriteProp& fx = *effect;
  fx.exportFlag = 0;
  fx.StepClocks(localTime);
  for (VQ_Sprite& sprite : sprites) fx.UpdateSprite(sprite);
  const bool changed = StepFrame(fx.spriteSpeed.total);
  if (fx.staticGeometry.value != 0 && !changed && written_) return;
  written_ = true;
  WriteQuads(fx);
  // This comes after WriteQuads so that the ranges of the used texture part are the ones that
  // remain.
  if (fx.imageKind == 2) WriteExtentRanges(fx, textures.factorX, textures.factorY);
}

bool VQ_SpriteArrayObj::HitTest(const base::Vec2& point, int) {
  return effect->HitTest(point.x, point.y);
}

void VQ_SpriteArrayObj::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  for (const VQ_Sprite& sprite : sprites) {
    base::Vec3 c[4];
    SpriteCorners(sprite, c);
    // Minimum and maximum over all four corners keep the size non-negative for rotated or mirrored
    // quads: corners at x 150 and 50 give x0 = 50 and width 100.
    float x0 = c[0].x, y0 = c[0].y, x1 = x0, y1 = y0;
    for (const base::Vec3& p : c) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    rects.push_back(VQ_ScreenRect{x0, y0, x1 - x0, y1 - y0});
  }
}

int VQ_SpriteArrayObj::BlendMode() const { return effect->blendMode.value; }

int VQ_SpriteArrayObj::SpriteCount() const {
  // The sprite count can be larger than the geometry buffer, so the smaller of the two limits what
  // is drawn.
  return static_cast<int>(std::min(effect->GetSpriteCount(), BufferQuads()));
}
