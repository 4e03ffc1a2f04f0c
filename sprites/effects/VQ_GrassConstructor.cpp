// Grass (see VQ_GrassConstructor.h).
#include "sprites/effects/VQ_GrassConstructor.h"

#include <cmath>

#include "base/Random.h"
#include "sprites/effects/EffectSupport.h"

using sprites::UnitDraw;

// Makes grass blades sway about fixed roots. InitSprite stores each blade's root and phase in the
// velocity fields, which are not used as speeds here, and UpdateSprite turns time, phase and place
// into a sine, the sine into a lean, and shifts the centre to match. SwayLean is also used by the
// flowers.
float SwayLean(double s, float amplitude) {
  const double lean = s * amplitude;  // degrees from the upright
  // 1 / tan(90 - lean) is tan(lean): for the leans a sway really takes, tan of the small angle
  // is the same value without the slow argument next to 90 degrees.
  constexpr double kRadPerDegree = 3.14159265358979 / 180.0;
  // A full swing at amplitude 3 gives tan(3 degrees), about 0.052.
  if (std::fabs(lean) < 45.0) return static_cast<float>(std::tan(lean * kRadPerDegree));
  const double degrees = 180.0 - (lean + 90.0);
  return sprites::AxisLean(static_cast<float>(degrees * kRadPerDegree));
}

bool VQ_GrassConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_GrassConstructor", kVersion);
  ar->Write(swayAmplitude);
  return VQ_BaseSpriteProp::Write(ar);
}

bool VQ_GrassConstructor::Read(VQ_Archive& ar, int32_t) {
  ar->Read(swayAmplitude);
  timing.flags |= 1u;
  timing.timeMode.value = 2;
  return sprites::ReadBaseRecord<VQ_BaseSpriteProp>(ar, *this);
}

uint32_t VQ_GrassConstructor::FadeColour(uint32_t argb) {
  return timing.timeMode.value == 1 ? VQ_BaseSpriteProp::FadeColour(argb) : argb;
}

void VQ_GrassConstructor::InitSprite(VQ_Sprite& sprite) {
  const float w = SceneWidth(), h = SceneHeight();
  sprite.position.x = UnitDraw() * (w * right - w * left) + w * left;
  sprite.velocity.z = sprite.position.x;
  // Uses the half height, so the sprite must have its shape before this runs.
  sprite.position.y = h * bottom - sprite.halfHeight;
  sprite.velocity.y = UnitDraw() * 1.5707964f;
  sprite.firstAxis = {(base::Rand() & 1) == 0 ? 1.0f : -1.0f, 0.0f, 0.0f};
}

void VQ_GrassConstructor::UpdateSprite(VQ_Sprite& sprite) {
  // One full wave spans the scene width: a blade a quarter of the way across is a quarter cycle
  // ahead of one at x = 0.
  const double wave = static_cast<double>(sprite.position.x) / SceneWidth() * 6.283185307179586;
  const double s = std::sin(viewTotal + sprite.velocity.y + wave);
  const float k = SwayLean(s, swayAmplitude);
  sprite.secondAxis = {k, 1.0f, 0.0f};
  // The centre moves against the lean so that the foot stays put. It starts from the stored root,
  // so the shifts do not add up.
  sprite.position.x = sprite.velocity.z - sprite.halfHeight * k;
}
