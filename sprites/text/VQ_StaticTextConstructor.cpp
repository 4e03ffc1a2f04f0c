/*
 * Loads, saves, animates and draws sprites that show a text as a ready-made picture.
 * CreateDeviceObjects fetches the picture by the object's key, UpdateSprite fills in the quad, and
 * PrepareDraw hands both to the effect, so nothing appears before the fetch. The scrolling variant
 * builds on the same update and carries its offsets from one update to the next, while the link
 * variant tests the pointer against the box. Derived records put their own fields before the
 * complete static record, so Read and Write must keep the same order.
 */
#include "sprites/text/VQ_StaticTextConstructor.h"

#include <cmath>

#include "base/Guid.h"
#include "generators/GenCommon.h"
#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/TimeLines.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/sprite/ParticleGeomArray.h"
#include "sprites/text/VQ_StaticText.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

constexpr uint32_t U(gfx::TextureOp op) { return static_cast<uint32_t>(op); }

// The old records' fixed timing (milliseconds): a random timeline with fixed off and on
// durations, in hundredths of a second.
void InstallLegacyTiming(ZQK_SmartTiming& timing, uint32_t fadeIn, uint32_t fadeOut, uint32_t on,
                         uint32_t off) {
  // The factory returns the base type, so the cast confirms which timeline was made. After a
  // mismatch nothing else owns the object, hence the delete, which is harmless on null.
  ZQK_Timing* made = ZQK_Timing::CreateByName(u"ZQK_RandomTimeLine");
  auto* random = dynamic_cast<ZQK_RandomTimeLine*>(made);
  if (random == nullptr) {
    delete made;
    return;
  }
  // Integer division drops the remainder: 1500 ms becomes 150 and 9 ms becomes 0. Equal minimum
  // and maximum leave the random timeline no spread.
  random->times.waitRange.min.SetValue(off / 10);
  random->times.waitRange.max.SetValue(off / 10);
  random->times.onRange.min.SetValue(on / 10);
  random->times.onRange.max.SetValue(on / 10);
  random->times.fadeIn.SetValue(fadeIn / 10);
  random->times.fadeOut.SetValue(fadeOut / 10);
  timing.SetTiming(random);
}

}  // namespace

// ---- VQ_StaticTextConstructor ----

VQ_StaticTextConstructor::VQ_StaticTextConstructor() {
  colour.value = 0x000000FFu;  // red
  timing.timeMode.value = 1;
  timing.flags |= 1u;
  // The new id keeps separately made texts apart in the picture table. Reading a version 3 record
  // replaces it, older records leave it in place, and a clone copies it.
  key.id = base::NewGuid();
}

void VQ_StaticTextConstructor::CreateDeviceObjects() {
  VQ_StatBaseFXCtrl::CreateDeviceObjects();
  // Cleared first, so that without a resource manager no picture from an earlier call stays in
  // use.
  picture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    picture = manager->GetTables().targetTextures[key];
}

void VQ_StaticTextConstructor::UpdateSprite(VQ_Sprite& sprite) {
  sprite.position = position.value;
  // The half keeps its fraction: a width of 101 gives 50.5.
  sprite.halfWidth = static_cast<float>(width.value) * 0.5f;
  sprite.halfHeight = static_cast<float>(height.value) * 0.5f;
  // The colour depends on the phase already stored in the sprite, so the caller must set that
  // before this update.
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}

bool VQ_StaticTextConstructor::PrepareDraw(VQ_2D_Light* target, ParticleGeomArray& geometry) {
  // Without its picture a text would draw the effect's absent texture as an opaque box.
  if (target == nullptr || !effect || !picture) return false;
  // Without a device just this state setup is skipped; the effect still draws below.
  if (gfx::Device* device = GetResourceDevice()) {
    using gfx::TextureStageState;
    device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaDiffuse);
    device->SetRenderState(gfx::RenderState::DestBlend,
                           static_cast<uint32_t>(gfx::Blend::InvSrcAlpha));
  }
  effect->SetTechnique("CommonVretexColor");
  effect->SetTexture("Texture1", picture.Get());
  target->DrawGeometryWithEffect(geometry, effect.Get());
  return false;
}

bool VQ_StaticTextConstructor::Read(VQ_Archive& ar, int32_t version) {
  return ReadStaticTextFields(ar, version);
}

bool VQ_StaticTextConstructor::ReadStaticTextFields(VQ_Archive& ar, int32_t version) {
  setting1.value = ReadI32(ar);
  setting2.value = ReadI32(ar);
  ar->Read(text.value);
  FontData f;
  f.size = ReadI32(ar);
  f.weight = static_cast<int>(ReadU32(ar));
  f.italic = ReadI32(ar);
  ar->Read(f.face);
  font.value = f;
  // The zeros stand for records without the block. An on time of 0 in an old record likewise
  // installs no timing, but its four values must still be consumed to reach the next field.
  uint32_t legacy[4] = {};  // fade-in, fade-out, on, off
  if (version < 2)
    for (uint32_t& v : legacy) v = ReadU32(ar);
  if (version >= 3) {
    ReadGuid(ar, key.id);
    ar->Read(key.name);
    ar->Read(key.flag);
  }
  const int32_t baseVersion = ar->ReadRecordVersion();
  const bool ok = VQ_StatBaseFXCtrl::Read(ar, baseVersion);
  // Applied after the base record, so that reading the base cannot overwrite it.
  if (version < 2 && legacy[2] != 0)
    InstallLegacyTiming(timing, legacy[0], legacy[1], legacy[2], legacy[3]);
  return ok;
}

bool VQ_StaticTextConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<int32_t>(setting1.value));
  ar->Write(static_cast<int32_t>(setting2.value));
  ar->Write(text.value);
  ar->Write(static_cast<int32_t>(font.value.size));
  ar->Write(static_cast<uint32_t>(font.value.weight));
  ar->Write(static_cast<int32_t>(font.value.italic));
  ar->Write(font.value.face);
  // The picture goes into the document's table and not into this record; the key written below is
  // the link between them. Empty bytes leave an existing entry untouched.
  if (!pictureBytes.empty()) {
    if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
      VQ_ResourceBlob& blob = manager->GetTables().savedTargetTextures[key];
      blob.SetBytes(pictureBytes.data(), pictureBytes.size());
    }
  }
  WriteGuid(ar, key.id);
  ar->Write(key.name);
  ar->Write(key.flag);
  return VQ_StatBaseFXCtrl::Write(ar);
}

// ---- VQ_ScrollingTextConstructor ----

base::Vec2 VQ_ScrollingTextConstructor::Shift() const {
  // Subtracting a third makes the starting offset of 1/3 a shift of 0. With offsetY kept from 0 up
  // to 1, the shift runs from -1/3 up to 2/3.
  if (direction.value == kUp || direction.value == kDown) return {0.0f, offsetY - 1.0f / 3.0f};
  return {offsetX, 0.0f};
}

void VQ_ScrollingTextConstructor::UpdateSprite(VQ_Sprite& sprite) {
  VQ_StaticTextConstructor::UpdateSprite(sprite);
  // An off phase rewinds the text, so the next on phase starts from a shift of 0.
  if (TimelineState(*this) == ZQK_Timing::kOff) {
    offsetX = 0.0f;
    offsetY = 1.0f / 3.0f;
  } else if (period.value != 0) {
    // A view step of 0.5 with period 4 gives 0.125, so eight such updates move one tile. Period 0
    // is excluded above to avoid the division and leaves the text where it stands.
    const float step = viewStep / static_cast<float>(period.value);
    switch (direction.value) {
      case kLeft: offsetX += step; break;
      case kRight: offsetX -= step; break;
      case kUp: offsetY += step; break;
      case kDown: offsetY -= step; break;
      default: break;
    }
    // Only the fractional part moves the text; keeping it small keeps its precision.
    offsetX -= std::floor(offsetX);
    // Negative offsets wrap upwards: -0.1 has floor -1 and becomes 0.9.
    offsetY -= std::floor(offsetY);
  }
  const auto w = static_cast<float>(width.value), h = static_cast<float>(height.value);
  sprite.u0 = 0.0f;
  // A width of 300 over a tile width of 100 gives 3 tiles across.
  sprite.u1 = tileWidth > 0.0f ? w / tileWidth : 1.0f;
  sprite.v0 = 0.0f;
  sprite.v1 = tileHeight > 0.0f ? h / tileHeight : 1.0f;
}

bool VQ_ScrollingTextConstructor::PrepareDraw(VQ_2D_Light* target, ParticleGeomArray& geometry) {
  if (target == nullptr || !effect || !picture) return false;
  effect->SetTechnique("ScrollText");
  effect->SetTexture("Texture1", picture.Get());
  const base::Vec2 s = Shift();
  const float shift[2] = {s.x, s.y};
  effect->SetFloatArray("Shift", shift, 2);
  target->DrawGeometryWithEffect(geometry, effect.Get());
  return false;
}

bool VQ_ScrollingTextConstructor::Read(VQ_Archive& ar, int32_t version) {
  period.value = ReadU32(ar);
  direction.value = ReadI32(ar);
  // Version 1 records lack the tile sizes. They stay at their default 0, which UpdateSprite turns
  // into one tile.
  if (version >= 2) {
    ar->Read(tileHeight);
    ar->Read(tileWidth);
  }
  const int32_t baseVersion = ar->ReadRecordVersion();
  return ReadStaticTextFields(ar, baseVersion);
}

bool VQ_ScrollingTextConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<uint32_t>(period.value));
  ar->Write(static_cast<int32_t>(direction.value));
  ar->Write(tileHeight);
  ar->Write(tileWidth);
  return VQ_StaticTextConstructor::Write(ar);
}

// ---- VQ_TextLinkConstructor ----

bool VQ_TextLinkConstructor::HitTest(float x, float y) {
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  base::Vec3 p;
  // A point that cannot be projected counts as a miss.
  if (!ProjectToView(p, x * frame.xScale, y * frame.yScale, 0.0f)) return false;
  // The shift drops the odd pixel: width 101 reaches 50 to either side of the position.
  const auto halfW = static_cast<float>(width.value >> 1);
  const auto halfH = static_cast<float>(height.value >> 1);
  return position.value.x - halfW <= p.x && p.x <= position.value.x + halfW &&
         position.value.y - halfH <= p.y && p.y <= position.value.y + halfH;
}

int VQ_TextLinkConstructor::OnMouseMove(int x, int y) {
  if (TimelineState(*this) == ZQK_Timing::kOff ||
      !HitTest(static_cast<float>(x), static_cast<float>(y)))
    return 0;
  ShowHandCursor();
  return 1;
}

int VQ_TextLinkConstructor::OnMouseClick(int x, int y) {
  if (TimelineState(*this) == ZQK_Timing::kOff) return 1;
  return HitTest(static_cast<float>(x), static_cast<float>(y)) ? 1 : 0;
}

bool VQ_TextLinkConstructor::Read(VQ_Archive& ar, int32_t) {
  linkValue.value = ReadU32(ar);
  const int32_t baseVersion = ar->ReadRecordVersion();
  return ReadStaticTextFields(ar, baseVersion);
}

bool VQ_TextLinkConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<uint32_t>(linkValue.value));
  return VQ_StaticTextConstructor::Write(ar);
}
