// Static objects, flowers and discharges (see VQ_StatObjConstructor.h).
#include "sprites/effects/VQ_StatObjConstructor.h"

#include <cmath>

#include "base/Random.h"
#include "sprites/effects/EffectSupport.h"
#include "sprites/effects/VQ_GrassConstructor.h"

// Places one sprite at a stored point and angle, and builds a swaying flower and a randomly
// switching discharge on top of it. InitSprite derives the axes, the rotation and the bounding
// edges from the placement's two extra values and the angle; the view quad and the hit test then
// use that placement. The flower's update needs the rotation and first axis left by InitSprite, so
// it must run after it.
bool VQ_StatObjConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_StatObjConstructor", kVersion);
  for (int32_t v : {placement.left.value, placement.right.value, placement.top.value,
                    placement.bottom.value, placement.extra1.value, placement.extra2.value})
    ar->Write(v);
  ar->Write(static_cast<uint32_t>(angle.value));
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_StatObjConstructor::Read(VQ_Archive& ar, int32_t version) {
  int32_t v[6] = {};
  for (int32_t& value : v) ar->Read(value);
  uint32_t a = 0;
  ar->Read(a);
  placement.left.value = v[0];
  placement.right.value = v[1];
  placement.top.value = v[2];
  placement.bottom.value = v[3];
  placement.extra1.value = v[4];
  placement.extra2.value = v[5];
  angle.value = a;
  // Version 1 keeps the two flips between the angle and the base record. They are held in locals
  // and stored after the base has been read, so that reading cannot overwrite them.
  if (version == 1) {
    int32_t flip_v = 0, flip_u = 0;
    ar->Read(flip_v);
    ar->Read(flip_u);
    const bool ok = sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
    flipV.value = flip_v;
    flipU.value = flip_u;
    return ok;
  }
  return sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
}

bool VQ_StatObjConstructor::IsExportFrameFull(int&) { return false; }

ZQK_RenderObj* VQ_StatObjConstructor::CreateRenderObject() { return MakeSpriteArray(); }

void VQ_StatObjConstructor::InitSprite(VQ_Sprite& sprite) {
  // The two extra values are the sprite's centre. The four edges are results, overwritten below
  // whatever the record held.
  sprite.position = {static_cast<float>(placement.extra1.value),
                     static_cast<float>(placement.extra2.value), 0.0f};
  sprite.ShapeFromAspect(static_cast<float>(size.value) * sprite.scale * 0.5f);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
  rotation = base::MatrixRotationZ(-static_cast<float>(angle.value) * 3.14159265358979f / 180.0f);
  const base::Vec3 a = base::Vec3TransformCoord({1.0f, 0.0f, 0.0f}, rotation);
  const base::Vec3 b = base::Vec3TransformCoord({0.0f, 1.0f, 0.0f}, rotation);
  sprite.firstAxis = a;
  sprite.secondAxis = b;
  const float w = sprite.halfWidth, h = sprite.halfHeight;
  const float x = sprite.position.x, y = sprite.position.y;
  // Half extents of the upright box around the turned sprite. With half sizes 100 by 50 and an
  // angle of 90, dx is 50 and dy is 100. The absolute values keep the box valid for negative axis
  // components.
  const float dx = std::fabs(w * a.x) + std::fabs(h * b.x);
  const float dy = std::fabs(h * b.y) + std::fabs(w * a.y);
  // The casts drop the fraction towards zero, so an edge at -3.7 becomes -3.
  placement.left.value = static_cast<int>(x - dx);
  placement.right.value = static_cast<int>(x + dx);
  placement.top.value = static_cast<int>(y - dy);
  placement.bottom.value = static_cast<int>(y + dy);
}

VQ_TexQuad VQ_StatObjConstructor::GetViewQuad() {
  return EdgeQuad(placement);
}

bool VQ_StatObjConstructor::HitTest(float x, float y) { return placement.Contains(x, y); }

bool VQ_FlowerConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FlowerConstructor", kVersion);
  // Three records nest here: the flower's, the static object's and the sprite base's, each with
  // its own head.
  ar->Write(swayAmplitude);
  return VQ_StatObjConstructor::Write(ar);
}

bool VQ_FlowerConstructor::Read(VQ_Archive& ar, int32_t) {
  ar->Read(swayAmplitude);
  timing.flags |= 1u;
  timing.timeMode.value = 2;
  return sprites::ReadBaseRecord<VQ_StatObjConstructor>(ar, *this);
}

uint32_t VQ_FlowerConstructor::FadeColour(uint32_t argb) {
  return timing.timeMode.value == 1 ? VQ_BaseSpriteProp::FadeColour(argb) : argb;
}

void VQ_FlowerConstructor::UpdateSprite(VQ_Sprite& sprite) {
  const double s = std::sin(spriteSpeed.total + static_cast<double>(sprite.velocity.y));
  const float k = SwayLean(s, swayAmplitude);
  // The lean is formed for an upright flower and then turned with the object, so a flower set at
  // an angle sways across its own stem.
  sprite.secondAxis = sprites::TurnAboutZ({k, 1.0f, 0.0f}, rotation);
  const float lean = sprite.halfHeight * k;
  // Shifts the centre back along the first axis to hold the foot still. At angle 0, a half height
  // of 100 and k = 0.05 move it 5 to the left. It starts from the placement each time, so nothing
  // accumulates.
  sprite.position.x = static_cast<float>(placement.extra1.value) - sprite.firstAxis.x * lean;
  sprite.position.y = static_cast<float>(placement.extra2.value) - sprite.firstAxis.y * lean;
}

bool VQ_DischargeConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_DischargeConstructor", kVersion);
  return VQ_StatObjConstructor::Write(ar);
}

bool VQ_DischargeConstructor::Read(VQ_Archive& ar, int32_t) {
  return sprites::ReadBaseRecord<VQ_StatObjConstructor>(ar, *this);
}

unsigned VQ_DischargeConstructor::NextFrame(unsigned frame) {
  const unsigned frames = StripFrames();
  // With one frame the loop below could run forever, and with none the remainder would divide by
  // zero.
  if (frames < 2) return frame;
  // Starting from the current frame makes the loop draw at least once and repeat until the frame
  // differs. With two frames, 0 and 1 therefore alternate.
  unsigned next = frame;
  while (next == frame) next = static_cast<unsigned>(base::Rand()) % frames;
  return next;
}
