// The settings every sprite effect shares (count, size, transparency, blend mode, colour, phase
// and scale ranges, the sprite picture and an overlay picture, the strip animation, flips,
// static geometry, a second speed clock) and the hooks the concrete effects fill in and the
// sprite-array render objects call. `VQ_ParticleSystemCtrl` is the abstract level every
// concrete sprite effect derives from; it adds Clone and the sprite-array factory.
//
// Record "VQ_BaseSpriteProp", version 7, with its base record FIRST: the "VQ_ViewObjCtrl"
// record, then sprite count, (view clock speed, versions 1-2 only), size, transparency, blend
// mode, colour, five floats (phase speed, min, max, scale min, max), the two links (version 1:
// a resource-item list and one item instead), reserved count and rate, strip frame count, rate
// and switch; version 1 then ends with its frame delays, versions 2-3 end there; image kind (4),
// flips v and u (5), static geometry (6), sprite speed (7).
//
// Robustness: the sprite count is used up to kMaxSprites (16-bit indices address no more; a
// larger stored count is kept in the record and logged once); a strip frame count of 0 is used
// as 1 everywhere and written back as stored.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/io/ResourceData.h"
#include "scene/params/ColorParams.h"
#include "scene/params/TimeParams.h"
#include "scene/resources/VQ_FileLink3.h"
#include "sprites/sprite/VQ_Sprite.h"
#include "sprites/sprite/VQ_ViewObjCtrl.h"

class VQ_SpriteArrayObj;

class VQ_BaseSpriteProp : public VQ_ViewObjCtrl {
 public:
  static constexpr int32_t kVersion = 7;
  // The most sprites one array holds: its quads' 16-bit indices address 65536 vertices.
  static constexpr unsigned kMaxSprites = 16384;

  VQ_BaseSpriteProp();
  // Every stored value; the sprite clock is copied, the view clock starts again.
  VQ_BaseSpriteProp(const VQ_BaseSpriteProp& other);
  ~VQ_BaseSpriteProp() override = default;

  // The "VQ_BaseSpriteProp" record (WriteBaseSpriteProp), version 7.
  bool Write(VQ_Archive& ar) override;
  // {image link, image kind, flag 0, 1 / strip frame count}.
  VQ_PreviewImage GetPreviewImage(VQ_PreviewImage& out, bool flag) override;
  // Appends {the image link, the colour}.
  void CollectImageLinks(std::vector<VQ_ImageLinkItem>& links) override;

  // Asked by a frame export: count > 10.
  virtual bool IsExportFrameFull(int& count);
  // Places and starts one sprite; nothing here.
  virtual void InitSprite(VQ_Sprite& sprite);
  // One frame step of one sprite; nothing here.
  virtual void UpdateSprite(VQ_Sprite& sprite);
  // The strip frame after `frame`: (frame + 1) mod the strip frame count.
  virtual unsigned NextFrame(unsigned frame);
  // The number of quads drawn: the sprite count, at most kMaxSprites.
  virtual unsigned GetSpriteCount();
  // The colour with its alpha times the current timeline value (truncated); RGB unchanged.
  virtual uint32_t FadeColour(uint32_t argb);

  // The body of the record at `version`; the base record comes first.
  bool Read(VQ_Archive& ar, int32_t version);

  // The per-frame clock step with the render object's time t: the view clock (|t - last|,
  // capped at 0.2 s, times the speed factor) and the sprite clock (a time before its last one
  // restarts it from t; capped at 0.2 s, times the sprite speed factor).
  void StepClocks(double t);
  // A version-1 object's embedded pictures become links (when the image link is empty): the
  // legacy frames with their delays the image link, the legacy overlay item the overlay link;
  // the legacy data is emptied. Needs the thread's document resource manager.
  void ResolveLegacyImages();

  // The sprite count as used: at most kMaxSprites (logged once per object when cut).
  unsigned UsedSpriteCount() const;
  // The strip frame count as used: at least 1.
  unsigned StripFrames() const { return stripFrameCount == 0 ? 1u : stripFrameCount; }
  // The current timeline's value (1 without a timeline).
  float TimelineValue() const;
  // The picture's aspect (height / width) as the resource manager reports it for the image
  // kind; 1 without a document or a picture.
  float PictureAspect() const;

  MediaParamT<unsigned int> spriteCount{1};
  MediaParamT<unsigned int> size{0};
  UINTSclaleTo<uint8_t> transparency;  // percent; result the alpha byte 255 - 2.55 x value
  MediaParamT<int> blendMode{0};
  SmartCOLORREF colour{0x00FFFFFFu};
  float phaseSpeed = 0.0f, phaseMin = 0.0f, phaseMax = 1.0f;
  float scaleMin = 1.0f, scaleMax = 1.0f;
  VQ_ImageFileLink imageLink;
  VQ_ImageFileLink overlayLink;
  uint32_t reservedCount = 1;
  float reservedRate = 0.0f;
  uint32_t stripFrameCount = 1;  // as stored; StripFrames() is what is used
  float stripRate = 0.0f;        // strip frames per second of view time
  uint8_t stripOn = 0;
  int32_t imageKind = 0;  // 1 a library picture pack, 2 a multi-frame picture, else a picture
  MediaParamT<int> flipV{0};
  MediaParamT<int> flipU{0};
  MediaParamT<int> staticGeometry{0};
  std::vector<uint32_t> legacyDelays;
  std::vector<VQ_ResourceItem> legacyFrames;
  VQ_ResourceItem legacyOverlay;
  MediaSpeedParam spriteSpeed;  // value 100 x 0.01; its words are the sprite clock
  uint8_t exportFlag = 0;       // run-time only

 private:
  mutable bool countLogged_ = false;
};

// The ARGB colour of a sprite: alpha the low 8 bits of (int)(alpha byte x factor), RGB from the
// colour parameter (red its low byte). A factor that gives no int (NaN, huge) gives alpha 0.
uint32_t MakeSpriteColour(const VQ_BaseSpriteProp& effect, float factor);

// The abstract level of every concrete sprite effect.
class VQ_ParticleSystemCtrl : public VQ_BaseSpriteProp {
 public:
  VQ_ParticleSystemCtrl() = default;
  VQ_ParticleSystemCtrl(const VQ_ParticleSystemCtrl&) = default;

  // A new copy made by the concrete class's copy constructor; the caller owns it.
  virtual VQ_ParticleSystemCtrl* Clone() const = 0;
  // ResolveLegacyImages, then a VQ_SpriteArrayObj over a clone.
  ZQK_RenderObj* CreateRenderObject() override;

 protected:
  // What CreateRenderObject does, for the factories of other branches that draw a plain array.
  ZQK_RenderObj* MakeSpriteArray();
};
