// The view-object base (see VQ_ViewObjCtrl.h).
#include "sprites/sprite/VQ_ViewObjCtrl.h"

#include <climits>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "host/render/ZQK_ScreenMapping.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "sprites/sprite/VQ_Sprite.h"

namespace {

float Unit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

// size x fraction truncated toward zero; values outside the int range (or NaN) are held to it.
int Pixels(float size, float fraction) {
  const double v = static_cast<double>(size) * static_cast<double>(fraction);
  // The negated comparison is also true for NaN, so NaN, zero and negative products all give 0,
  // and the cast below sees only values that fit an int.
  if (!(v > 0.0)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

void SyncEdge(MediaParamT<int>& edge, float size, float fraction) {
  edge.SetValue(Pixels(size, fraction), nullptr);
}

}  // namespace

float SceneWidth() { return static_cast<float>(GetCurrentSceneFrame().width); }
float SceneHeight() { return static_cast<float>(GetCurrentSceneFrame().height); }

VQ_ViewObjCtrl::VQ_ViewObjCtrl() {
  BindRectCallbacks();
}

// The clock members and frameView are not in the list and take their defaults. rectControls_ is
// left out too: its bindings belong to the edges and the object of the source, so the copy makes
// its own in the body.
VQ_ViewObjCtrl::VQ_ViewObjCtrl(const VQ_ViewObjCtrl& other)
    : VQ_ABObj_Constructor(other),
      pixelRect(other.pixelRect),
      speed(other.speed),
      flag(other.flag),
      left(other.left),
      right(other.right),
      top(other.top),
      bottom(other.bottom) {
  BindRectCallbacks();
}

// Unbinds the callbacks while the edges they observe and the object they call still exist.
VQ_ViewObjCtrl::~VQ_ViewObjCtrl() { rectControls_.Clear(); }

// The order of the fields is the file format and has to match Read. The base record goes last,
// with its own head.
bool VQ_ViewObjCtrl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_ViewObjCtrl", kVersion);
  WriteMediaRectangle(ar, pixelRect);
  ar->Write(left);
  ar->Write(right);
  ar->Write(top);
  ar->Write(bottom);
  ar->Write(flag);
  ar->Write(static_cast<uint32_t>(speed.value));
  return WriteABObjConstructor(ar, *this);
}

// The caller has already read this record's head. Values are assigned directly, so no edge
// callback recomputes a fraction during loading, and the fractions stay exactly as stored.
bool VQ_ViewObjCtrl::Read(VQ_Archive& ar, int32_t version) {
  ReadMediaRectangle(ar, pixelRect);
  ar->Read(left);
  ar->Read(right);
  ar->Read(top);
  ar->Read(bottom);
  ar->Read(flag);
  // A version 1 record has no speed field. The default gives 50 x 0.02 = 1, so such an object's
  // view clock runs at the rate of the time handed in.
  speed.value = kDefaultSpeed;
  if (version >= 2) {
    uint32_t s = 0;
    ar->Read(s);
    speed.value = s;
  }
  // The base record's name is read only to move past it; its version selects how the base body is
  // read.
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_ABObj_Constructor::Read(ar, base_version);
}

void VQ_ViewObjCtrl::Reset() {
  viewStep = 0.0f;
  viewTotal = 0.0;
  lastTime = 0.0;
}

// Takes the scene frame once, so all four edges belong to the same scene size. For a scene 1920
// wide, fractions 0.25 and 0.75 give left 480 and right 1440.
VQ_ViewObjCtrl::Bounds VQ_ViewObjCtrl::ViewBounds() const {
  const VQ_SceneFrame& frame = GetCurrentSceneFrame();
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  return {w * left, w * right, h * top, h * bottom};
}

float VQ_ViewObjCtrl::ViewLeft() const { return SceneWidth() * left; }
float VQ_ViewObjCtrl::ViewRight() const { return SceneWidth() * right; }
float VQ_ViewObjCtrl::ViewTop() const { return SceneHeight() * top; }
float VQ_ViewObjCtrl::ViewBottom() const { return SceneHeight() * bottom; }

// Corners 0 and 3 are diagonal, as are 1 and 2. ProjectToView relies on this order when it takes a
// quad's width from corners 3 and 0 and its height from corners 2 and 1.
VQ_TexQuad EdgeQuad(float left, float right, float top, float bottom) {
  VQ_TexQuad quad;
  quad.corners[0].x = left;
  quad.corners[0].y = bottom;
  quad.corners[1].x = left;
  quad.corners[1].y = top;
  quad.corners[2].x = right;
  quad.corners[2].y = bottom;
  quad.corners[3].x = right;
  quad.corners[3].y = top;
  return quad;
}

VQ_TexQuad EdgeQuad(const MediaRectangle& rect) {
  return EdgeQuad(static_cast<float>(rect.left.value), static_cast<float>(rect.right.value),
                  static_cast<float>(rect.top.value), static_cast<float>(rect.bottom.value));
}

VQ_TexQuad VQ_ViewObjCtrl::GetViewQuad() {
  return EdgeQuad(ViewLeft(), ViewRight(), ViewTop(), ViewBottom());
}

bool VQ_ViewObjCtrl::HitTest(float, float) { return false; }

void VQ_ViewObjCtrl::RandomPointInView(base::Vec3& out) const {
  const float l = ViewLeft(), r = ViewRight(), t = ViewTop(), b = ViewBottom();
  // Each draw is a statement of its own, which fixes the order of the two draws. In a view from
  // 200 to 1000 a draw of 0.25 gives x = 400.
  const float rx = Unit();
  out.x = rx * (r - l) + l;
  const float ry = Unit();
  out.y = ry * (b - t) + t;
  out.z = 0.0f;
}

void VQ_ViewObjCtrl::RandomPointInViewInset(base::Vec3& out, const VQ_Sprite& sprite) const {
  // The inset keeps the whole unrotated quad inside the view. If the sprite is wider than the
  // view, l exceeds r and the point falls between the swapped limits: view 0 to 100 with half
  // width 80 gives a range from 80 down to 20.
  const float l = ViewLeft() + sprite.halfWidth, r = ViewRight() - sprite.halfWidth;
  const float t = ViewTop() + sprite.halfHeight, b = ViewBottom() - sprite.halfHeight;
  const float rx = Unit();
  out.x = rx * (r - l) + l;
  const float ry = Unit();
  out.y = ry * (b - t) + t;
  out.z = 0.0f;
}

// Once the callbacks are bound, an edge that changes here also writes its fraction back, rounded
// to whole pixels. Each fraction is passed by value, so that write does not disturb the running
// call.
void VQ_ViewObjCtrl::SyncPixelRect() {
  const float w = SceneWidth(), h = SceneHeight();
  SyncEdge(pixelRect.left, w, left);
  SyncEdge(pixelRect.right, w, right);
  SyncEdge(pixelRect.top, h, top);
  SyncEdge(pixelRect.bottom, h, bottom);
}

void VQ_ViewObjCtrl::BindRectCallbacks() {
  // The pixels must be right before binding, because each callback runs at once and would
  // otherwise overwrite the fraction from a stale pixel value. In a scene 1000 wide, left = 0.3335
  // becomes 333 pixels and then the fraction 0.333.
  SyncPixelRect();
  rectControls_.BindFunLight<int>(&VQ_ViewObjCtrl::OnLeftChanged, &pixelRect.left);
  rectControls_.BindFunLight<int>(&VQ_ViewObjCtrl::OnRightChanged, &pixelRect.right);
  rectControls_.BindFunLight<int>(&VQ_ViewObjCtrl::OnTopChanged, &pixelRect.top);
  rectControls_.BindFunLight<int>(&VQ_ViewObjCtrl::OnBottomChanged, &pixelRect.bottom);
}

// A scene of size 0 keeps the fractions (they cannot be recovered from pixels of nothing).
void VQ_ViewObjCtrl::OnLeftChanged(int pixels) {
  if (const float w = SceneWidth(); w != 0.0f) left = static_cast<float>(pixels) / w;
}
void VQ_ViewObjCtrl::OnRightChanged(int pixels) {
  if (const float w = SceneWidth(); w != 0.0f) right = static_cast<float>(pixels) / w;
}
void VQ_ViewObjCtrl::OnTopChanged(int pixels) {
  if (const float h = SceneHeight(); h != 0.0f) top = static_cast<float>(pixels) / h;
}
void VQ_ViewObjCtrl::OnBottomChanged(int pixels) {
  if (const float h = SceneHeight(); h != 0.0f) bottom = static_cast<float>(pixels) / h;
}

bool ProjectToView(base::Vec3& out, float x, float y, float z) {
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (context == nullptr || !context->screenMapping) return false;
  const VQ_TexQuad& quad = GetCurrentSceneFrame().quad;
  const float qw = quad.corners[3].x - quad.corners[0].x;
  const float qh = quad.corners[2].y - quad.corners[1].y;
  // A NaN differs from itself, so the last two tests reject a quad with NaN corners; the others
  // prevent a division by zero.
  if (qw == 0.0f || qh == 0.0f || !(qw == qw) || !(qh == qh)) return false;
  const ZQK_ScreenMapping& m = *context->screenMapping;
  const float sx = m.inverseZoomX / m.frameScale, sy = m.inverseZoomY / m.frameScale;
  const float ox = m.zoomOffsetX / m.frameScale + m.frameOffsetX;
  const float oy = m.zoomOffsetY / m.frameScale + m.frameOffsetY;
  // The point's share of the quad's width is scaled to scene pixels, then zoomed and shifted. With
  // a quad from 0 to 2, x = 1, a scene width of 1920, sx = 0.5 and ox = 100, the result is 1 / 2 x
  // 1920 x 0.5 - 100 = 380.
  out.x = SceneWidth() * (x - quad.corners[0].x) / qw * sx - ox;
  out.y = SceneHeight() * (y - quad.corners[1].y) / qh * sy - oy;
  out.z = z;
  return true;
}
