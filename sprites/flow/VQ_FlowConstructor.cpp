// Flows and rain (see VQ_FlowConstructor.h).
#include "sprites/flow/VQ_FlowConstructor.h"

#include <cmath>

#include "base/Random.h"

namespace {

// Moves sprites along a set direction with a random sideways drift, and builds rain on the same
// motion. InitSprite scatters and shapes a sprite; UpdateSprite then moves it, offers it to the
// four edge controls and refreshes its drift and colour. The sprites share the matrix and vectors
// that OnDirectionChanged derives from direction and speed, so the speed has to be set before that
// runs. Rain wraps both steps to add its own phase and a further turn of the axes.
float Unit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

constexpr float kPi = 3.14159265358979f;

}  // namespace

VQ_FlowConstructor::VQ_FlowConstructor() {
  turbulence.SetScale(3.0f, 0.0f);
  driftRate.SetScale(0.25f, 0.0f);
  timing.flags |= 1u;
  BindEdgesAndDirection();
}

// controls_ is left out, so it is built around the copy, and the edges bring only their values;
// the bind call then ties both to this object. The direction matrix and vectors start at their
// defaults.
VQ_FlowConstructor::VQ_FlowConstructor(const VQ_FlowConstructor& other)
    : VQ_ParticleSystemCtrl(other),
      direction(other.direction),
      turbulence(other.turbulence),
      driftRate(other.driftRate),
      speed(other.speed),
      orientation(other.orientation),
      topEdge(other.topEdge),
      bottomEdge(other.bottomEdge),
      leftEdge(other.leftEdge),
      rightEdge(other.rightEdge) {
  BindEdgesAndDirection();
}

VQ_FlowConstructor::~VQ_FlowConstructor() { controls_.Clear(); }

void VQ_FlowConstructor::BindEdgesAndDirection() {
  topEdge.SetEdge(VQ_BoundControl::kTop, this);
  bottomEdge.SetEdge(VQ_BoundControl::kBottom, this);
  leftEdge.SetEdge(VQ_BoundControl::kLeft, this);
  rightEdge.SetEdge(VQ_BoundControl::kRight, this);
  controls_.BindFunLight<unsigned int>(&VQ_FlowConstructor::OnDirectionChanged, &direction);
}

bool VQ_FlowConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_FlowConstructor", kVersion);
  ar->Write(static_cast<uint32_t>(direction.value));
  ar->Write(static_cast<uint32_t>(turbulence.value));
  ar->Write(static_cast<uint32_t>(driftRate.value));
  ar->Write(speed);
  ar->Write(static_cast<int32_t>(orientation.value));
  for (VQ_BoundControl* edge : {&topEdge, &bottomEdge, &leftEdge, &rightEdge}) edge->Write(ar);
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_FlowConstructor::Read(VQ_Archive& ar, int32_t version) {
  uint32_t d = 0, t = 0, r = 0;
  ar->Read(d);
  ar->Read(t);
  ar->Read(r);
  ar->Read(speed);
  // Set directly, without running OnDirectionChanged, so the matrix and vectors are not refreshed
  // here.
  direction.value = d;
  turbulence.value = t;
  // UpdateSprite uses the scaled result, which must follow the value just read.
  turbulence.Recompute();
  driftRate.value = r;
  driftRate.Recompute();
  orientation.value = 0;
  if (version >= 2) {
    int32_t o = 0;
    ar->Read(o);
    // A version 2 value of 5 becomes 1, while from version 3 on a 2 stays 2.
    orientation.value = version == 2 ? (o != 0 ? 1 : 0) : o;
  }
  if (version >= 4)
    for (VQ_BoundControl* edge : {&topEdge, &bottomEdge, &leftEdge, &rightEdge}) edge->Read(ar);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_BaseSpriteProp::Read(ar, base_version);
}

// UpdateSprite raises exportFlag as soon as a sprite is waiting at an edge; the count plays no
// part.
bool VQ_FlowConstructor::IsExportFrameFull(int&) { return exportFlag != 0; }

unsigned VQ_FlowConstructor::GetSpriteCount() {
  const unsigned n = UsedSpriteCount();
  // A lone sprite is not thinned out by the timeline.
  if (n <= 1) return n;
  const float drawn = TimelineValue() * static_cast<float>(n);
  // Written as a negation so that a NaN also gives 0 before the cast to unsigned. With 40 sprites,
  // a timeline value of 0.26 gives 10.4, so 10 are drawn.
  if (!(drawn > 0.0f)) return 0;
  return drawn >= static_cast<float>(n) ? n : static_cast<unsigned>(drawn);
}

void VQ_FlowConstructor::OnDirectionChanged(unsigned int degrees) {
  // Angles run counter-clockwise on a screen whose y grows downwards: 270 gives a 90-degree turn,
  // so the flow points to (0, speed), straight down.
  directionMatrix = base::MatrixRotationZ((360.0f - static_cast<float>(degrees)) * kPi / 180.0f);
  flowVelocity = base::Vec4Transform({speed, 0.0f, 0.0f, 0.0f}, directionMatrix);
  sideDirection = base::Vec4Transform({0.0f, 1.0f, 0.0f, 0.0f}, directionMatrix);
}

void VQ_FlowConstructor::InitSprite(VQ_Sprite& sprite) {
  sprite.directionFactors = {1.0f, 1.0f, 0.0f};
  const float drift = Unit() * 2.0f - 1.0f;
  // velocity.z holds the sideways drift, from -1 to 1, and not a depth speed.
  sprite.velocity = {0.0f, 0.0f, drift};
  RandomPointInView(sprite.position);
  ShapeSprite(sprite);
}

void VQ_FlowConstructor::ShapeSprite(VQ_Sprite& sprite) {
  sprite.ShapeFromAspect(static_cast<float>(size.value) * sprite.scale * 0.5f);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
  // Orientations 2 and 3 depend on the velocity, so UpdateSprite sets their axes.
  if (orientation.value == 1) {
    sprite.firstAxis = base::Vec3TransformCoord({1.0f, 0.0f, 0.0f}, directionMatrix);
    sprite.secondAxis = base::Vec3TransformCoord({0.0f, 1.0f, 0.0f}, directionMatrix);
  } else if (orientation.value == 0) {
    sprite.firstAxis = {1.0f, 0.0f, 0.0f};
    sprite.secondAxis = {0.0f, 1.0f, 0.0f};
  }
}

void VQ_FlowConstructor::UpdateSprite(VQ_Sprite& sprite) {
  const float t = turbulence.result, k = sprite.scale, drift = sprite.velocity.z;
  // Drift works along the side direction and an edge flip affects only the flow term. At direction
  // 0, speed 100, turbulence result 30, drift 0.5 and scale 0.5, vx is 50 and vy is 7.5.
  const float vx =
      (sideDirection.x * drift * t + flowVelocity.x * sprite.directionFactors.x) * k;
  const float vy =
      (flowVelocity.y * sprite.directionFactors.y + sideDirection.y * drift * t) * k;
  // A waiting sprite stands still but still goes through the edges below, which run its pause
  // clock.
  if (sprite.waiting == 0) {
    sprite.position.x += viewStep * vx;
    sprite.position.y += viewStep * vy;
  }
  // The first edge to act ends the search, so in a corner top and bottom come before left and
  // right.
  for (const VQ_BoundControl* edge : {&topEdge, &bottomEdge, &leftEdge, &rightEdge})
    if (edge->Process(sprite, *this)) break;
  exportFlag |= sprite.waiting;
  if (orientation.value == 2) {
    // vx was worked out before the edges ran, so a bounce mirrors the picture one frame later.
    sprite.firstAxis = {std::copysign(1.0f, vx), 0.0f, 0.0f};
    sprite.secondAxis = {0.0f, 1.0f, 0.0f};
  } else if (orientation.value == 3) {
    sprite.firstAxis = {1.0f, 0.0f, 0.0f};
    sprite.secondAxis = {0.0f, std::copysign(1.0f, vy), 0.0f};
  }
  const float rate = driftRate.result;
  // The test for a positive rate also guards the division. A result of 0.5 allows a try every 2 s;
  // half the tries pick a new drift, but each restarts the timer.
  if (rate > 0.0f && static_cast<float>(viewTotal - sprite.timer) > 1.0f / rate) {
    sprite.timer = viewTotal;
    if ((base::Rand() & 1) != 0) sprite.velocity.z = Unit() * 2.0f - 1.0f;
  }
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}

VQ_RainConstructor::VQ_RainConstructor() {
  // Set before the direction, since flowVelocity is built from the speed of that moment.
  speed = 2000.0f;
  turbulence.SetValue(0, nullptr);
  scaleMin = 0.5f;
  scaleMax = 1.0f;
  orientation.value = 1;
  direction.SetValue(270, nullptr);
}

bool VQ_RainConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_RainConstructor", kVersion);
  return VQ_FlowConstructor::Write(ar);
}

bool VQ_RainConstructor::Read(VQ_Archive& ar, int32_t) {
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_FlowConstructor::Read(ar, base_version);
}

bool VQ_RainConstructor::IsExportFrameFull(int& count) { return count > 1; }

void VQ_RainConstructor::InitSprite(VQ_Sprite& sprite) {
  VQ_FlowConstructor::InitSprite(sprite);
  sprite.phase = Unit();
  // Shaped again because the colour depends on the phase just drawn. This also resets the axes, so
  // the turn below does not add up.
  ShapeSprite(sprite);
  if (orientation.value == 1) {
    // At direction 270 the flow's 90-degree turn and this 270-degree one make a full circle,
    // leaving the drop's picture upright.
    sprite.firstAxis = base::Vec3TransformCoord(sprite.firstAxis, rainMatrix);
    sprite.secondAxis = base::Vec3TransformCoord(sprite.secondAxis, rainMatrix);
  }
}

void VQ_RainConstructor::UpdateSprite(VQ_Sprite& sprite) {
  const float phase = sprite.phase;
  // The base step sees a fully visible drop. Restoring the phase afterwards drops whatever the
  // edges did to it, and the colour is then made again from the pulse.
  sprite.phase = 1.0f;
  VQ_FlowConstructor::UpdateSprite(sprite);
  sprite.phase = phase;
  sprite.StepPhase(*this, true);
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}
