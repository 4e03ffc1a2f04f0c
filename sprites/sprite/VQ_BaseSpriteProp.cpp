// The sprite-property base and the sprite-array factory (see VQ_BaseSpriteProp.h).
#include "sprites/sprite/VQ_BaseSpriteProp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gfx/Log.h"
#include "scene/io/ListRoutines.h"
#include "scene/io/ResourceBuffer.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "sprites/sprite/VQ_SpriteArrayObj.h"

// Holds the settings shared by sprite effects, stores and loads them in versioned records, and
// supplies the per-frame values the geometry needs: clocks, strip frames, faded colours and a
// capped sprite count. Pictures from the oldest records are first kept as raw resources;
// MakeSpriteArray has ResolveLegacyImages turn them into links, then gives a clone of the effect
// to a new render object. StepClocks advances the view time by which the strip is switched.
VQ_BaseSpriteProp::VQ_BaseSpriteProp() {
  transparency.SetScale(-2.55f, 255.0f);
  spriteSpeed.SetScale(0.01f, 0.0f);
  spriteSpeed.SetValue(100, nullptr);
}

// Members are listed by hand: a new one must be added here too, or copies get its default instead
// of the stored value.
VQ_BaseSpriteProp::VQ_BaseSpriteProp(const VQ_BaseSpriteProp& other)
    : VQ_ViewObjCtrl(other),
      spriteCount(other.spriteCount),
      size(other.size),
      transparency(other.transparency),
      blendMode(other.blendMode),
      colour(other.colour),
      phaseSpeed(other.phaseSpeed),
      phaseMin(other.phaseMin),
      phaseMax(other.phaseMax),
      scaleMin(other.scaleMin),
      scaleMax(other.scaleMax),
      imageLink(other.imageLink),
      overlayLink(other.overlayLink),
      reservedCount(other.reservedCount),
      reservedRate(other.reservedRate),
      stripFrameCount(other.stripFrameCount),
      stripRate(other.stripRate),
      stripOn(other.stripOn),
      imageKind(other.imageKind),
      flipV(other.flipV),
      flipU(other.flipU),
      staticGeometry(other.staticGeometry),
      legacyDelays(other.legacyDelays),
      legacyFrames(other.legacyFrames),
      legacyOverlay(other.legacyOverlay),
      spriteSpeed(other.spriteSpeed),
      exportFlag(other.exportFlag) {}

// Writes just the newest layout, in the order Read expects. The legacy lists have no place in it;
// pictures are stored as links.
bool VQ_BaseSpriteProp::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BaseSpriteProp", kVersion);
  VQ_ViewObjCtrl::Write(ar);
  ar->Write(static_cast<uint32_t>(spriteCount.value));
  ar->Write(static_cast<uint32_t>(size.value));
  ar->Write(static_cast<uint32_t>(transparency.value));
  ar->Write(static_cast<int32_t>(blendMode.value));
  ar->Write(static_cast<int32_t>(colour.value));
  ar->Write(phaseSpeed);
  ar->Write(phaseMin);
  ar->Write(phaseMax);
  ar->Write(scaleMin);
  ar->Write(scaleMax);
  WriteImageLink(ar, imageLink);
  WriteImageLink(ar, overlayLink);
  ar->Write(reservedCount);
  ar->Write(reservedRate);
  ar->Write(stripFrameCount);
  ar->Write(stripRate);
  ar->Write(stripOn);
  ar->Write(imageKind);
  ar->Write(static_cast<int32_t>(flipV.value));
  ar->Write(static_cast<int32_t>(flipU.value));
  ar->Write(static_cast<int32_t>(staticGeometry.value));
  ar->Write(static_cast<uint32_t>(spriteSpeed.value));
  return true;
}

// The version belongs to this record, whose head the caller has read; the base record has its own
// head and version. Fields that an older version lacks keep the value they had before the call.
bool VQ_BaseSpriteProp::Read(VQ_Archive& ar, int32_t version) {
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  VQ_ViewObjCtrl::Read(ar, base_version);
  uint32_t u = 0;
  int32_t i = 0;
  ar->Read(u);
  spriteCount.value = u;
  // These versions hold the speed between count and size. It has to be consumed here, or the
  // fields after it would be read from the wrong place.
  if (version <= 2) {
    ar->Read(u);
    speed.value = u;
  }
  ar->Read(u);
  size.value = u;
  ar->Read(u);
  // Transparency and sprite speed go through SetValue, unlike the plain assignments around them:
  // they are the two parameters given a scale in the constructor.
  transparency.SetValue(u, nullptr);
  ar->Read(i);
  blendMode.value = i;
  ar->Read(i);
  colour.value = static_cast<COLORREF>(i);
  ar->Read(phaseSpeed);
  ar->Read(phaseMin);
  ar->Read(phaseMax);
  ar->Read(scaleMin);
  ar->Read(scaleMax);
  // Up to version 1 the pictures are embedded as resources, and their delays end the record. They
  // wait in the legacy members for ResolveLegacyImages.
  if (version <= 1) {
    ReadResourceItemList(ar, legacyFrames);
    ar->Read(legacyOverlay);
  } else {
    ReadFileLink(ar, imageLink);
    ReadFileLink(ar, overlayLink);
  }
  ar->Read(reservedCount);
  ar->Read(reservedRate);
  ar->Read(stripFrameCount);
  ar->Read(stripRate);
  ar->Read(stripOn);
  if (version <= 1) {
    ReadUIntVector(ar, legacyDelays);
    return true;
  }
  // Versions 2 and 3 end here; 4 adds the image kind, 5 the flips, 6 the static geometry flag and
  // 7 the sprite speed.
  if (version <= 3) return true;
  ar->Read(imageKind);
  if (version >= 5) {
    ar->Read(i);
    flipV.value = i;
    ar->Read(i);
    flipU.value = i;
  }
  if (version >= 6) {
    ar->Read(i);
    staticGeometry.value = i;
  }
  if (version >= 7) {
    ar->Read(u);
    spriteSpeed.SetValue(u, nullptr);
  }
  return true;
}

VQ_PreviewImage VQ_BaseSpriteProp::GetPreviewImage(VQ_PreviewImage& out, bool) {
  // The preview points at this effect's imageLink, so it must not outlive the effect. A strip of 4
  // frames shows a share of 0.25.
  out = VQ_PreviewImage{&imageLink, imageKind, false, 1.0f / static_cast<float>(StripFrames())};
  return out;
}

void VQ_BaseSpriteProp::CollectImageLinks(std::vector<VQ_ImageLinkItem>& links) {
  links.push_back(VQ_ImageLinkItem{imageLink, colour.value});
}

bool VQ_BaseSpriteProp::IsExportFrameFull(int& count) { return count > 10; }

// Empty by default; ResizeSprites calls it for each sprite it adds.
void VQ_BaseSpriteProp::InitSprite(VQ_Sprite&) {}

void VQ_BaseSpriteProp::UpdateSprite(VQ_Sprite&) {}

// Wraps at the end of the strip: with 4 frames, 3 is followed by 0. StripFrames must not be 0
// here.
unsigned VQ_BaseSpriteProp::NextFrame(unsigned frame) { return (frame + 1) % StripFrames(); }

unsigned VQ_BaseSpriteProp::GetSpriteCount() { return UsedSpriteCount(); }

uint32_t VQ_BaseSpriteProp::FadeColour(uint32_t argb) {
  const float a = static_cast<float>(argb >> 24) * TimelineValue();
  // The range test precedes the cast because converting a float outside the target's range is
  // undefined; NaN fails it too and gives 0. Alpha 128 at timeline value 0.5 becomes 64.
  const uint32_t alpha = a > 0.0f && a < 4294967296.0f ? static_cast<uint32_t>(a) & 0xFFu : 0u;
  return (alpha << 24) | (argb & 0x00FFFFFFu);
}

unsigned VQ_BaseSpriteProp::UsedSpriteCount() const {
  const unsigned n = spriteCount.value;
  if (n <= kMaxSprites) return n;
  // Asked for repeatedly while drawing, so the excess is logged once per object.
  if (!countLogged_) {
    countLogged_ = true;
    gfx::Log("sprite effect \"" + base::ToUtf8(name) + "\": " + std::to_string(n) +
             " sprites asked for, " + std::to_string(kMaxSprites) + " drawn");
  }
  return kMaxSprites;
}

float VQ_BaseSpriteProp::TimelineValue() const {
  const ZQK_Timing* timeline = timing.Current();
  return timeline != nullptr ? timeline->GetValue() : 1.0f;
}

float VQ_BaseSpriteProp::PictureAspect() const {
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr || imageLink.GetPath().empty()) return 1.0f;
  const float aspect = imageKind == 2 ? manager->GetImageTextures(imageLink, 1).aspect
                                      : manager->GetTextures(imageLink).aspect;
  // A zero, negative, infinite or NaN aspect falls back to a square.
  return aspect > 0.0f && std::isfinite(aspect) ? aspect : 1.0f;
}

void VQ_BaseSpriteProp::StepClocks(double t) {
  // The distance counts, not the direction, so a jump back in time also moves the view clock
  // forward. The cap limits long gaps: from 1.0 to 3.0 the step is 0.2, and at speed factor 1.5
  // viewStep is 0.3. The rest is not made up later, as lastTime takes t in full.
  double step = std::fabs(t - lastTime);
  if (step > 0.2) step = 0.2;
  lastTime = t;
  viewStep = static_cast<float>(step) * SpeedFactor();
  viewTotal += viewStep;
  spriteSpeed.AdvanceClock(t);
  frameView = ViewBounds();
}

void VQ_BaseSpriteProp::ResolveLegacyImages() {
  // A link that is already set wins. Without a manager the legacy data stays, so a later call can
  // still convert it.
  if (!imageLink.GetPath().empty()) return;
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  const std::vector<float> delays(legacyDelays.begin(), legacyDelays.end());
  imageLink.value = manager->MakeMultiFrameImageLink(legacyFrames, delays).value;
  if (legacyOverlay.HasBytes() || legacyOverlay.id != 0)
    overlayLink.value = manager->MakeImageLink(legacyOverlay).value;
  legacyFrames.clear();
  legacyDelays.clear();
}

// COLORREF keeps red in the low byte, so red and blue change places: 0x000000FF becomes 0x00FF0000
// below the alpha. A transparency result of 255 with factor 0.5 gives 127.5, cut to 127.
uint32_t MakeSpriteColour(const VQ_BaseSpriteProp& effect, float factor) {
  const float a = static_cast<float>(effect.transparency.result) * factor;
  const uint32_t alpha =
      std::fabs(a) < 2147483648.0f ? static_cast<uint32_t>(static_cast<int>(a)) & 0xFFu : 0u;
  const COLORREF c = effect.colour.value;
  return (alpha << 24) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

ZQK_RenderObj* VQ_ParticleSystemCtrl::CreateRenderObject() { return MakeSpriteArray(); }

ZQK_RenderObj* VQ_ParticleSystemCtrl::MakeSpriteArray() {
  // Done before cloning, so that this effect and the clone both hold the links and the conversion
  // need not be repeated.
  ResolveLegacyImages();
  std::unique_ptr<VQ_ParticleSystemCtrl> clone(Clone());
  // The render object takes over the clone and works on that, not on this effect.
  return new VQ_SpriteArrayObj(clone.release());
}
