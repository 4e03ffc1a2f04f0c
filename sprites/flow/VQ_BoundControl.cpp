// The flow's edge controls (see VQ_BoundControl.h).
#include "sprites/flow/VQ_BoundControl.h"

#include <cmath>

#include "base/Random.h"
#include "sprites/sprite/VQ_Sprite.h"
#include "sprites/sprite/VQ_ViewObjCtrl.h"

namespace {

// Moves sprites through what happens at one edge of the view: wrap, bounce or pause and return.
// SetEdge picks two tests for the edge, one for a sprite wholly outside and one for a sprite
// reaching over it, and Process uses them as a small state machine stepped for one sprite at a
// time. Progress is kept in the sprite, in edgeState (-1 when free, else the kind of the edge
// holding it), phase, wrapped, waiting and the pause clock, so one control serves many sprites.
float Unit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

// x, y the sprite's centre, w, h its half extents.
bool TopOut(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  // y grows downwards, so the sprite's lower side must lie above the view's top. With top 0 and
  // half height 20, y = -21 is out and y = -20 is not.
  return v.top > s.position.y + std::fabs(s.halfHeight);
}
bool BottomOut(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return s.position.y - std::fabs(s.halfHeight) > v.bottom;
}
bool LeftOut(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return v.left > s.position.x + std::fabs(s.halfWidth);
}
bool RightOut(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return s.position.x - std::fabs(s.halfWidth) > v.right;
}
bool TopCross(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return v.top > s.position.y - s.halfHeight;
}
bool BottomCross(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return s.position.y + s.halfHeight > v.bottom;
}
bool LeftCross(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return v.left > s.position.x - s.halfWidth;
}
bool RightCross(const VQ_ViewObjCtrl::Bounds& v, const VQ_Sprite& s) {
  return s.position.x + s.halfWidth > v.right;
}

}  // namespace

// kind, owner_ and both tests keep their defaults, because owner_ would otherwise point at the
// effect copied from. Until SetEdge runs, Process returns false.
VQ_BoundControl::VQ_BoundControl(const VQ_BoundControl& other)
    : VQ_IOF_Item(),
      mode(other.mode),
      fadeOut(other.fadeOut),
      fadeIn(other.fadeIn),
      pauseMin(other.pauseMin),
      pauseMax(other.pauseMax) {}

void VQ_BoundControl::SetEdge(int32_t edgeKind, const VQ_ViewObjCtrl* owner) {
  // Both tables are indexed by Kind, so their order must follow the enum.
  static constexpr Test kBeyond[] = {&TopOut, &BottomOut, &LeftOut, &RightOut};
  static constexpr Test kCrossing[] = {&TopCross, &BottomCross, &LeftCross, &RightCross};
  if (edgeKind < 0 || edgeKind > 3) return;
  kind = edgeKind;
  owner_ = owner;
  beyond_ = kBeyond[edgeKind];
  crossing_ = kCrossing[edgeKind];
}

bool VQ_BoundControl::Beyond(const VQ_Sprite& sprite) const {
  return beyond_ != nullptr && owner_ != nullptr && beyond_(owner_->ViewBounds(), sprite);
}

bool VQ_BoundControl::Crossing(const VQ_Sprite& sprite) const {
  return crossing_ != nullptr && owner_ != nullptr && crossing_(owner_->ViewBounds(), sprite);
}

float VQ_BoundControl::RandomPause() const {
  const float lo = static_cast<float>(pauseMin.value) * 0.001f;
  const float hi = static_cast<float>(pauseMax.value) * 0.001f;
  // One draw placed between the limits: 500 and 1500 ms with a draw of 0.5 give 1.0 s.
  return Unit() * (hi - lo) + lo;
}

// Turns only the factor across the edge. The flow multiplies its main velocity by it, so sideways
// drift keeps its sign.
void VQ_BoundControl::Flip(VQ_Sprite& sprite) const {
  if (kind == kTop || kind == kBottom)
    sprite.directionFactors.y = -sprite.directionFactors.y;
  else
    sprite.directionFactors.x = -sprite.directionFactors.x;
}

bool VQ_BoundControl::Process(VQ_Sprite& s, const VQ_ViewObjCtrl& fx) const {
  if (kind < 0 || beyond_ == nullptr) return false;
  // Tests here use the frame's stored view, while Beyond and Crossing ask the owner for its
  // current bounds.
  const Bounds& view = fx.frameView;
  auto beyond = [&] { return beyond_(view, s); };
  auto crossing = [&] { return crossing_(view, s); };
  const bool vertical = kind == kTop || kind == kBottom;  // the edge is crossed along y
  const float lo = vertical ? view.top : view.left;
  const float hi = vertical ? view.bottom : view.right;
  // A reference into the sprite: moving c also changes what beyond() and crossing() see
  // afterwards.
  float& c = vertical ? s.position.y : s.position.x;
  const float half = vertical ? s.halfHeight : s.halfWidth;
  if (s.edgeState == -1) {
    switch (mode.value) {
      case 0: {
        if (!beyond()) return false;
        // A sprite still visible is only caught here and fades out first. The wrap comes on a
        // later pass, when the phase has reached 0.
        if (s.phase <= 0.0f) {
          // Just beyond the opposite edge, anywhere along it.
          c = kind == kTop || kind == kLeft ? hi + half - 1.0f : lo - half + 1.0f;
          const float r = Unit();
          if (vertical)
            s.position.x = r * (view.right - view.left) + view.left;
          else
            s.position.y = r * (view.bottom - view.top) + view.top;
          s.wrapped = 1;
        }
        s.edgeState = kind;
        return true;
      }
      case 1:
        if (!crossing()) return false;
        // Flipped once, on being caught; edgeState then stops a second flip while the sprite still
        // overlaps the edge.
        Flip(s);
        s.edgeState = kind;
        return true;
      case 2:
        if (!beyond()) return false;
        Flip(s);
        s.pauseEnd = fx.viewTotal + static_cast<double>(RandomPause());
        s.pauseClock = fx.viewTotal;
        s.waiting = 1;
        s.edgeState = kind;
        return true;
      default:
        return false;
    }
  }
  // A sprite held by another edge is left to that edge.
  if (s.edgeState != kind) return false;
  switch (mode.value) {
    case 1:
      // Puts the sprite a pixel inside, so the crossing test below can release it. With lo 0 and
      // half 20, c = 15 becomes 21.
      if (c > hi - half) c = hi - half - 1.0f;
      if (c < lo + half) c = lo + half + 1.0f;
      if (!crossing()) s.edgeState = -1;
      return true;
    case 2:
      // Keeps a pixel of the sprite inside the view, so beyond() turns false and the sprite can be
      // released once its pause is over.
      if (c > hi + half) c = hi + half - 1.0f;
      if (c < lo - half) c = lo - half + 1.0f;
      s.pauseClock += fx.viewStep;
      if (s.pauseClock > s.pauseEnd) {
        s.waiting = 0;
        if (!beyond()) s.edgeState = -1;
      }
      return true;
    case 0:
      if (s.wrapped == 0) {
        if (s.phase > 0.0f) {
          // The phase falls by 1000 / fadeOut per second: 500 ms gives 2 per second, so a step of
          // 0.1 s takes off 0.2. The zero case avoids the division.
          s.phase = fadeOut.value == 0
                        ? 0.0f
                        : std::fmax(0.0f, s.phase - 1000.0f / static_cast<float>(fadeOut.value) *
                                                        fx.viewStep);
        } else {
          // Freed while still outside and waiting, so the next pass catches it again with phase 0
          // and takes the wrapping branch.
          s.edgeState = -1;
          s.pauseEnd = fx.viewTotal + static_cast<double>(RandomPause());
          s.pauseClock = fx.viewTotal;
          s.waiting = 1;
        }
        return true;
      }
      s.pauseClock += fx.viewStep;
      if (s.pauseClock > s.pauseEnd) s.waiting = 0;
      if (s.phase < 1.0f) {
        s.phase = fadeIn.value == 0
                      ? 1.0f
                      : std::fmin(1.0f, s.phase + 1000.0f / static_cast<float>(fadeIn.value) *
                                                      fx.viewStep);
      } else {
        s.edgeState = -1;
        s.wrapped = 0;
      }
      return true;
    default:
      return true;
  }
}

bool VQ_BoundControl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_BoundControl", kVersion);
  ar->Write(static_cast<int32_t>(mode.value));
  ar->Write(static_cast<uint32_t>(fadeOut.value));
  ar->Write(static_cast<uint32_t>(fadeIn.value));
  ar->Write(static_cast<uint32_t>(pauseMin.value));
  ar->Write(static_cast<uint32_t>(pauseMax.value));
  return true;
}

bool VQ_BoundControl::Read(VQ_Archive& ar) {
  zqk_string name;
  int32_t version = 0;
  ar->ReadRecordHead(name, version);
  int32_t m = 0;
  uint32_t values[4] = {};
  ar->Read(m);
  // Filled in the order Write stores them: fade-out, fade-in, pause min, pause max.
  for (uint32_t& v : values) ar->Read(v);
  mode.value = m;
  fadeOut.value = values[0];
  fadeIn.value = values[1];
  pauseMin.value = values[2];
  pauseMax.value = values[3];
  return true;
}
