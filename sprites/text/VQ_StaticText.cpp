/*
 * Draws text held as a picture on a textured quad, in three forms: standing still, scrolling
 * through its quad, and reacting to the mouse as a link. All drawing goes through the attached
 * mech and the effect of the appearance, and nothing is drawn while either is absent. The still
 * and the scrolling form share the shadow and main passes and differ in the texture shift they
 * hand in; the scrolling offset is advanced in Update and used in Render. In the records each
 * derived form stores its own field first and then nests the common text body, so reading and
 * writing must keep the same order.
 */
#include "sprites/text/VQ_StaticText.h"

#include <atomic>

#include "generators/GenCommon.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_FileLink3.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

// Atomic, so that the hook can be set on one thread while another calls it.
std::atomic<HandCursorHook> g_handCursor{nullptr};

// Without a timeline the length is 0, which the scrolling update treats as not running.
float CycleLength(const ZQK_RenderObjData& object) {
  const ZQK_Timing* timeline = object.timing.Current();
  return timeline != nullptr ? timeline->GetCycleLength() : 0.0f;
}

}  // namespace

void SetHandCursorHook(HandCursorHook hook) { g_handCursor.store(hook); }

void ShowHandCursor() {
  // The hook is loaded once into a local, so the null test and the call use the same pointer even
  // if it is replaced in between.
  if (HandCursorHook hook = g_handCursor.load()) hook();
}

// ---- VQ_StaticText ----

void VQ_StaticText::AttachMech(ZQK_ParticleSystemMech* render) {
  // The link is set before the base attaches, so that the base finds this text's effect already
  // named.
  appearance.effectLink = VQ_HLSLEffectFile(kTextEffectId, kLibraryFileName);
  ZQK_SingleParticle::AttachMech(render);
}

// Turns the shadow distance from picture pixels into texture coordinates, the unit of the Shift
// parameter. Distance 4 along direction (1, 0) with a shown width of 200 gives 0.02. A picture
// without a size gives no shift instead of a division by zero.
base::Vec2 VQ_StaticText::ShadowShift() const {
  const VQ_TextureFrames* first = appearance.CurrentTexture();
  if (first == nullptr || first->shownWidth == 0 || first->shownHeight == 0) return {0.0f, 0.0f};
  const auto d = static_cast<float>(shadowDistance.value);
  return {shadowDirection.direction.x * d / static_cast<float>(first->shownWidth),
          -shadowDirection.direction.y * d / static_cast<float>(first->shownHeight)};
}

void VQ_StaticText::DrawTextPasses(base::Vec2 s) {
  gfx::Effect* effect = appearance.effect.Get();
  gfx::Texture* first = appearance.CurrentFrame();
  if (mech == nullptr || effect == nullptr || first == nullptr) return;
  effect->SetTexture("Texture", first);
  if (shadowOn.value != 0) {
    // A COLORREF keeps red in its low byte: 0x00FF8000 gives red 0, green 128 / 255 and blue 1.
    // The alpha comes from the separate transparency result.
    const COLORREF c = shadow.color.value;
    const float color[4] = {static_cast<float>(c & 0xFF) / 255.0f,
                            static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                            static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                            static_cast<float>(shadow.alpha.result) / 255.0f};
    effect->SetFloatArray("Color", color, 4);
    const base::Vec2 offset = ShadowShift();
    const float shift[2] = {s.x + offset.x, s.y + offset.y};
    effect->SetFloatArray("Shift", shift, 2);
    // The shadow is drawn before the main pass so that the text lies over it.
    mech->DrawLayer(effect, "Shadow", 0);
  }
  const float shift[2] = {s.x, s.y};
  // The shift is set again because the shadow pass left its own in the effect; without this the
  // text would be drawn at the shadow's offset.
  effect->SetFloatArray("Shift", shift, 2);
  mech->DrawLayer(effect, "Main", 0);
}

void VQ_StaticText::Render(VQ_2D_Light*, int*) {
  gfx::Effect* effect = appearance.effect.Get();
  if (mech == nullptr || effect == nullptr) return;
  // A second picture, when it has a frame, is drawn first and unshifted, so it lies beneath the
  // shadow and the text. DrawTextPasses then sets the text's own texture and shift.
  if (appearance.textures.size() > 1 && appearance.textures[1].CurrentFrame() != nullptr) {
    effect->SetTexture("Texture", appearance.textures[1].CurrentFrame());
    const float none[2] = {0.0f, 0.0f};
    effect->SetFloatArray("Shift", none, 2);
    mech->DrawLayer(effect, "Main", 0);
  }
  DrawTextPasses({0.0f, 0.0f});
}

bool VQ_StaticText::Read(VQ_Archive& ar, int32_t) { return ReadStaticText(ar); }

// Reads the body without a head of its own, so derived records can call it after their own field
// and the nested version.
bool VQ_StaticText::ReadStaticText(VQ_Archive& ar) {
  ReadTextParams(ar, textParams);
  shadowOn.value = ReadI32(ar);
  ReadColorAlpha(ar, shadow);
  shadowDistance.value = ReadU32(ar);
  shadowDirection.value = ReadU32(ar);
  // The angle was assigned directly, so the direction vector that ShadowShift uses has to be
  // recomputed here.
  shadowDirection.UpdateVectors();
  ReadColorAlpha(ar, secondColor);
  ReadColorAlpha(ar, thirdColor);
  value1.value = ReadU32(ar);
  value2.value = ReadU32(ar);
  ar->ReadRecordVersion();  // the next record level: its head selects nothing
  return ReadStaticObject(ar);
}

bool VQ_StaticText::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  return WriteStaticText(ar, *this);
}

// Writes no head for the text level; the caller does that first. The static object's head before
// the base body is the one ReadStaticText consumes with ReadRecordVersion.
bool WriteStaticText(VQ_Archive& ar, VQ_StaticText& text) {
  WriteTextParams(ar, text.textParams);
  ar->Write(static_cast<int32_t>(text.shadowOn.value));
  WriteColorAlpha(ar, text.shadow);
  ar->Write(static_cast<uint32_t>(text.shadowDistance.value));
  ar->Write(static_cast<uint32_t>(text.shadowDirection.value));
  WriteColorAlpha(ar, text.secondColor);
  WriteColorAlpha(ar, text.thirdColor);
  ar->Write(static_cast<uint32_t>(text.value1.value));
  ar->Write(static_cast<uint32_t>(text.value2.value));
  ar->WriteRecordHead(ZQK_StaticObject::kName, ZQK_StaticObject::kRecordVersion);
  return WriteStaticObject(ar, text);
}

// ---- VQ_ScrollingTex ----

float VQ_ScrollingTex::Extent() const {
  const VQ_TextureFrames* first = appearance.CurrentTexture();
  if (first == nullptr) return 1.0f;
  return direction.value == kLeft || direction.value == kRight ? first->factorX : first->factorY;
}

// Writes the single quad and sets startOffset, the part of the texture the quad shows along the
// scrolling axis. ResetOffset and Update build on that value, so a changed quad, picture or
// direction takes effect on the scrolling only after this has run.
void VQ_ScrollingTex::WriteParticle() {
  if (mech == nullptr || mech->LayerCount() == 0) return;
  DX_V::PCT* v = mech->LockQuads(0, 1);
  if (v == nullptr) return;
  const VQ_TextureFrames* first = appearance.CurrentTexture();
  float fu = 1.0f, fv = 1.0f, w0 = 0.0f, h0 = 0.0f;
  if (first != nullptr) {
    fu = first->factorX;
    fv = first->factorY;
    w0 = static_cast<float>(first->width);
    h0 = static_cast<float>(first->height);
  }
  // Across the scrolling side the quad shows as much of the picture as its own size in picture
  // pixels (a picture without a size keeps the whole extent).
  float uExtent = fu, vExtent = fv;
  if (direction.value == kLeft || direction.value == kRight) {
    // An 800 pixel picture filling 0.78125 of its texture, on a quad 400 wide, gives 0.78125 x 400
    // / 800 = 0.390625.
    if (w0 > 0.0f) uExtent = fu * (quad.c3.value.x - quad.c0.value.x) / w0;
    startOffset = uExtent;
  } else {
    if (h0 > 0.0f) vExtent = fv * (quad.c3.value.y - quad.c0.value.y) / h0;
    startOffset = vExtent;
  }
  // The vertex order is bottom left, top left, bottom right, top right, and the texture pairs
  // below follow it. A change to one table needs the same change in the other.
  const base::Vec3 corners[4] = {quad.c1.value, quad.c0.value, quad.c3.value, quad.c2.value};
  const float uv[4][2] = {{0.0f, vExtent}, {0.0f, 0.0f}, {uExtent, vExtent}, {uExtent, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i].x;
    v[i].y = corners[i].y;
    v[i].z = corners[i].z;
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  mech->UnlockLayer(0);
}

// Down and right start one picture extent below zero and grow; the other directions start at
// startOffset and fall. Both ways the offset runs between -extent and startOffset in one cycle.
void VQ_ScrollingTex::ResetOffset() {
  const VQ_TextureFrames* first = appearance.CurrentTexture();
  const float fu = first != nullptr ? first->factorX : 1.0f;
  const float fv = first != nullptr ? first->factorY : 1.0f;
  switch (direction.value) {
    case kDown:
      scrollOffset = -fv;
      break;
    case kRight:
      scrollOffset = -fu;
      break;
    default:
      scrollOffset = startOffset;
      break;
  }
}

void VQ_ScrollingTex::Reset() {
  ZQK_ParticleSystemCtrl::Reset();
  ResetOffset();
}

void VQ_ScrollingTex::Update(double time) {
  speed.AdvanceClock(time);
  if (mech == nullptr) return;
  // Only the colour follows the timeline on each update; positions and texture coordinates stay as
  // WriteParticle left them.
  if (DX_V::PCT* v = mech->LockQuads(0, 1)) {
    mech->SetQuadColor(TimelineValue(*this), v);
    mech->UnlockLayer(0);
  }
  const float cycle = CycleLength(*this);
  if (cycle > 0.0f && TimelineState(*this) != ZQK_Timing::kOff) {
    // One cycle covers the picture's extent plus the visible part. Extent 0.8, startOffset 0.4 and
    // a cycle of 6 s give 0.2 per second, so scrolling left goes from 0.4 to -0.8. The test above
    // keeps a cycle of 0 out of the division.
    const float run = (Extent() + startOffset) / cycle;
    scrollSpeed = direction.value == kDown || direction.value == kRight ? run : -run;
    scrollOffset += speed.step * scrollSpeed;
  } else {
    // Nothing to clear or pre-warm here (the object never emits): only the offset goes back.
    ResetOffset();
  }
}

void VQ_ScrollingTex::Render(VQ_2D_Light*, int*) {
  const bool across = direction.value == kLeft || direction.value == kRight;
  // Only the axis of the scrolling is shifted; DrawTextPasses adds the shadow's offset on top, so
  // the shadow moves along with the text.
  DrawTextPasses(across ? base::Vec2{scrollOffset, 0.0f} : base::Vec2{0.0f, scrollOffset});
}

bool VQ_ScrollingTex::Read(VQ_Archive& ar, int32_t) {
  direction.value = ReadI32(ar);
  ar->ReadRecordVersion();  // the next record level: its head selects nothing
  return ReadStaticText(ar);
}

bool VQ_ScrollingTex::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<int32_t>(direction.value));
  ar->WriteRecordHead(VQ_StaticText::kName, VQ_StaticText::kRecordVersion);
  return WriteStaticText(ar, *this);
}

// ---- VQ_TextLink ----

bool VQ_TextLink::ContainsPoint(int x, int y) const {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (context == nullptr || !context->HasView()) return false;
  // The inverse view is applied before the inverse world, undoing the two transforms in reverse
  // order, so the point can be compared with the quad in the object's own coordinates. Points on
  // an edge count as inside, and c0 must hold the smaller x and y and c3 the larger.
  const base::Vec4 target = base::Vec4Transform(
      {static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f}, context->inverseView);
  const base::Vec4 p = base::Vec4Transform(target, context->inverseWorld);
  return quad.c0.value.x <= p.x && p.x <= quad.c3.value.x && quad.c0.value.y <= p.y &&
         p.y <= quad.c3.value.y;
}

int VQ_TextLink::OnMouseMove(int x, int y) {
  // The timeline is tested first, so a text that is off neither changes the cursor nor costs a
  // transform.
  if (TimelineState(*this) == ZQK_Timing::kOff || !ContainsPoint(x, y)) return 0;
  ShowHandCursor();
  return 1;
}

int VQ_TextLink::OnMouseClick(int x, int y) {
  if (TimelineState(*this) == ZQK_Timing::kOff) return 1;
  return ContainsPoint(x, y) ? 1 : 0;
}

bool VQ_TextLink::Read(VQ_Archive& ar, int32_t) {
  linkValue.value = ReadU32(ar);
  ar->ReadRecordVersion();  // the next record level: its head selects nothing
  return ReadStaticText(ar);
}

// The link value precedes the nested text record, in the order Read expects.
bool VQ_TextLink::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  ar->Write(static_cast<uint32_t>(linkValue.value));
  ar->WriteRecordHead(VQ_StaticText::kName, VQ_StaticText::kRecordVersion);
  return WriteStaticText(ar, *this);
}
