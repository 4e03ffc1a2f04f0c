// The sprite geometry (see ParticleGeomArray.h).
#include "sprites/sprite/ParticleGeomArray.h"

#include <algorithm>
#include <utility>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

// Keeps a list of sprites and a vertex buffer of matching size, and turns the sprites into
// textured quads. ResizeSprites follows the bound count; WriteQuads and WriteExtentRanges then
// fill the buffer, and both skip their work while buffer and effect disagree on the count.
ParticleGeomArray::~ParticleGeomArray() {
  controls_.Clear();
  vertices.Release();
}

void ParticleGeomArray::BindSpriteCount(MediaParamT<unsigned int>* count) {
  controls_.BindFunLight<unsigned int>(&ParticleGeomArray::ResizeSprites, count);
}

void ParticleGeomArray::ResizeSprites(unsigned n) {
  // The effect's own count goes through UsedSpriteCount, which logs an excess; other values are
  // just capped below.
  if (effect != nullptr && n == effect->spriteCount.value) n = effect->UsedSpriteCount();
  n = std::min(n, VQ_BaseSpriteProp::kMaxSprites);
  if (n != 0) {
    vertices.Release();
    CreateQuads(static_cast<int>(n));
  }
  if (sprites.size() > n) sprites.resize(n);
  sprites.reserve(n);
  // Sprites already in the list keep their state. For new ones InitSprite runs last, so an effect
  // can override what Init and ResetState set.
  while (sprites.size() < n) {
    VQ_Sprite sprite;
    if (effect != nullptr) {
      sprite.Init(*effect);
      sprite.ResetState(*effect);
      effect->InitSprite(sprite);
    }
    sprites.push_back(sprite);
  }
}

// With the position at the origin, axes x and y, half width 2 and half height 1, the corners are
// (-2, 1), (-2, -1), (2, 1), (2, -1).
void SpriteCorners(const VQ_Sprite& s, base::Vec3 (&out)[4]) {
  const base::Vec3 c = s.position - s.firstAxis * s.halfWidth - s.secondAxis * s.halfHeight;
  const base::Vec3 a2 = s.firstAxis * (2.0f * s.halfWidth);
  const base::Vec3 b2 = s.secondAxis * (2.0f * s.halfHeight);
  out[0] = c + b2;
  out[1] = c;
  out[2] = c + a2 + b2;
  out[3] = c + a2;
}

namespace {

// Texture coordinates in vertex order: (ua, vb), (ua, va), (ub, vb), (ub, va).
void SetRanges(DX_V::PCT* quad, float ua, float ub, float va, float vb) {
  quad[0].u = ua;
  quad[0].v = vb;
  quad[1].u = ua;
  quad[1].v = va;
  quad[2].u = ub;
  quad[2].v = vb;
  quad[3].u = ub;
  quad[3].v = va;
}

}  // namespace

void ParticleGeomArray::WriteQuads(VQ_BaseSpriteProp& fx) {
  const unsigned n = std::min<size_t>(fx.UsedSpriteCount(), sprites.size());
  if (BufferQuads() != fx.UsedSpriteCount()) return;
  DX_V::PCT* out = vertices.Lock();
  if (out == nullptr) return;
  const bool flipV = fx.flipV.value != 0, flipU = fx.flipU.value != 0;
  float stripA = 0.0f, stripB = 1.0f;
  if (fx.stripOn != 0 && n > 0) {
    const float s = 1.0f / static_cast<float>(fx.StripFrames());
    // One frame at most per call: at rate 4 the strip moves on once more than 0.25 of view time
    // has passed, and any surplus is dropped.
    if (fx.stripRate != 0.0f &&
        fx.viewTotal - lastStripSwitch > 1.0 / static_cast<double>(fx.stripRate)) {
      stripFrame = fx.NextFrame(stripFrame);
      lastStripSwitch = fx.viewTotal;
    } else if (lastStripSwitch > fx.viewTotal) {
      // The view clock has gone back behind the last switch; without this the strip would stand
      // still until it caught up.
      lastStripSwitch = 0.0;
    }
    // Frame 2 of 4 covers u 0.5 to 0.75.
    stripA = static_cast<float>(stripFrame) * s;
    stripB = static_cast<float>(stripFrame + 1) * s;
    if (flipU) std::swap(stripA, stripB);
  }
  for (unsigned i = 0; i < n; ++i) {
    const VQ_Sprite& sprite = sprites[i];
    DX_V::PCT* quad = out + 4 * static_cast<size_t>(i);
    base::Vec3 corners[4];
    SpriteCorners(sprite, corners);
    const uint32_t colour = fx.FadeColour(sprite.color);
    for (int k = 0; k < 4; ++k) {
      quad[k].x = corners[k].x;
      quad[k].y = corners[k].y;
      quad[k].z = corners[k].z;
      quad[k].color = colour;
    }
    float va = sprite.v0, vb = sprite.v1, ua = sprite.u0, ub = sprite.u1;
    if (flipV) std::swap(va, vb);
    if (flipU) std::swap(ua, ub);
    // Replaces the sprite's own u range; the strip range was already flipped above, so it is not
    // swapped again.
    if (fx.stripOn != 0) {
      ua = stripA;
      ub = stripB;
    }
    SetRanges(quad, ua, ub, va, vb);
  }
  vertices.Unlock();
}

// Must come after WriteQuads in a frame, since that writes its own texture ranges to the same
// vertices. With fu 0.75 and flipU set, u runs from 0.75 to 0.
void ParticleGeomArray::WriteExtentRanges(const VQ_BaseSpriteProp& fx, float fu, float fv) {
  const unsigned n = std::min<size_t>(fx.UsedSpriteCount(), sprites.size());
  if (BufferQuads() != fx.UsedSpriteCount()) return;
  DX_V::PCT* out = vertices.Lock();
  if (out == nullptr) return;
  float ua = 0.0f, ub = fu, va = 0.0f, vb = fv;
  if (fx.flipV.value != 0) std::swap(va, vb);
  if (fx.flipU.value != 0) std::swap(ua, ub);
  for (unsigned i = 0; i < n; ++i) SetRanges(out + 4 * static_cast<size_t>(i), ua, ub, va, vb);
  vertices.Unlock();
}
