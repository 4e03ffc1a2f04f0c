// The geometry of a sprite array: the sprites of one effect and their quads, four XYZ,DIFFUSE,
// TEX1 vertices per sprite in buffers of exactly the sprite count (16-bit indices 4i, 4i+1,
// 4i+2, 4i+2, 4i+1, 4i+3), drawn as one triangle list. The sprite list follows the effect's
// sprite-count parameter through a control (ResizeSprites); the quads are written from the
// sprites once per frame (WriteQuads). `AnimatedTexture` adds the picture's frames and their
// playback position.
//
// The sprites belong to the geometry; the effect (a clone owned by the render object) does not.
// The strip frame and the time of its last switch are the geometry's, shared by all sprites.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/VQ_Mesh.h"
#include "scene/params/MediaControls.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "sprites/sprite/VQ_Sprite.h"

class VQ_BaseSpriteProp;

class ParticleGeomArray : public VQ_IndexedMesh<DX_V::PCT> {
 public:
  ParticleGeomArray() = default;
  ParticleGeomArray(const ParticleGeomArray&) = delete;
  ParticleGeomArray& operator=(const ParticleGeomArray&) = delete;
  ~ParticleGeomArray();

  // Binds ResizeSprites to the sprite-count parameter (it runs once at once).
  void BindSpriteCount(MediaParamT<unsigned int>* count);
  // n (at most VQ_BaseSpriteProp::kMaxSprites) sprites: for n != 0 the buffers are made anew for
  // exactly n quads; missing sprites are appended (Init, ResetState, the effect's InitSprite),
  // extra ones removed from the end. For 0 the list empties and the buffers keep their size.
  void ResizeSprites(unsigned n);
  // Writes every sprite's quad: corners from position, axes and half extents, the colour
  // through the effect's FadeColour, texture ranges (flips, the strip frame). Nothing while the
  // buffer's quads differ from the sprite count (being rebuilt) or it does not lock.
  void WriteQuads(VQ_BaseSpriteProp& effect);
  // Every quad's texture ranges set to u 0..fu and v 0..fv (flips applied): a picture that
  // covers only part of its texture. Nothing while the counts differ or it does not lock.
  void WriteExtentRanges(const VQ_BaseSpriteProp& effect, float fu, float fv);
  // The quads the buffers hold.
  unsigned BufferQuads() const { return static_cast<unsigned>(vertices.vertexCount / 4); }

  VQ_BaseSpriteProp* effect = nullptr;
  std::vector<VQ_Sprite> sprites;
  unsigned stripFrame = 0;
  double lastStripSwitch = 0.0;  // view time of the last strip frame switch

 private:
  MediaCtrlHolder<ParticleGeomArray> controls_{this};
};

// The corners of a sprite's quad in vertex order: c + B2, c, c + A2 + B2, c + A2, with
// c = p - w A - h B, A2 = 2 w A, B2 = 2 h B.
void SpriteCorners(const VQ_Sprite& sprite, base::Vec3 (&out)[4]);

// The sprite geometry with the frames of its picture.
template <class Geometry>
class AnimatedTexture : public Geometry {
 public:
  // Takes a texture set's frames (new references), delays, sizes, extents and aspect.
  void SetTextures(const VQ_TextureFrames& set) {
    textures = set;
    currentFrame = 0;
  }
  void SetTextures(const VQ_TextureSet& set) { SetTextures(VQ_TextureFrames(set)); }
  // The next frame once the current one's delay has passed on `clock` (the sprite clock's
  // total): true when the frame changed. The frames stepped over are those with a delay and a
  // texture (the smaller count).
  bool StepFrame(double clock) {
    const size_t n = std::min(textures.delays.size(), textures.frames.size());
    if (n == 0) return false;
    if (static_cast<size_t>(currentFrame) >= n) currentFrame = 0;
    if (clock - lastFrameSwitch < static_cast<double>(textures.delays[currentFrame])) return false;
    lastFrameSwitch = clock;
    currentFrame = static_cast<unsigned>((currentFrame + 1) % n);
    return true;
  }
  // The current frame's texture; null when the picture has none.
  gfx::Texture* CurrentTexture() const {
    if (currentFrame < textures.frames.size()) return textures.frames[currentFrame].Get();
    return textures.frames.empty() ? nullptr : textures.frames.front().Get();
  }

  VQ_TextureFrames textures;
  unsigned currentFrame = 0;
  double lastFrameSwitch = 0.0;  // sprite clock total at the last frame switch
};
