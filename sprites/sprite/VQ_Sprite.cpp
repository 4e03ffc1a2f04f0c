// Sprite set-up and phase (see VQ_Sprite.h).
#include "sprites/sprite/VQ_Sprite.h"

#include "base/Random.h"
#include "sprites/sprite/VQ_BaseSpriteProp.h"

// The longer side gets the full half size d and the other is cut by the aspect. With d = 50,
// aspect 0.5 gives half extents 50 x 25 and aspect 2 gives 25 x 50. An aspect of 0 takes the first
// branch, so the division never sees it.
void VQ_Sprite::ShapeFromAspect(float d) {
  if (aspect < 1.0f) {
    halfWidth = d;
    halfHeight = d * aspect;
  } else {
    halfHeight = d;
    halfWidth = d / aspect;
  }
}

void VQ_Sprite::Init(const VQ_BaseSpriteProp& effect) {
  directionFactors = {0.0f, 0.0f, 0.0f};
  velocity = {0.0f, 0.0f, 0.0f};
  position = {100.0f, 100.0f, 0.0f};
  aspect = effect.PictureAspect();
  // A strip lays its frames side by side, so one frame is narrower than the picture: 8 frames in
  // 800 x 100 pixels turn 0.125 into 1. This must precede ShapeFromAspect, which reads the aspect.
  if (effect.stripOn != 0) aspect *= static_cast<float>(effect.StripFrames());
  firstAxis = {1.0f, 0.0f, 0.0f};
  secondAxis = {0.0f, 1.0f, 0.0f};
  const float r = static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax);
  scale = r * (effect.scaleMax - effect.scaleMin) + effect.scaleMin;
  ShapeFromAspect(static_cast<float>(effect.size.value) * scale * 0.5f);
  v0 = 0.0f;
  v1 = 1.0f;
  u0 = 0.0f;
  u1 = 1.0f;
}

void VQ_Sprite::ResetState(const VQ_BaseSpriteProp& effect) {
  wrapped = 0;
  waiting = 0;
  pauseEnd = 0.0;
  pauseClock = 0.0;
  edgeState = -1;
  interval = 0.0f;
  timer = 0.0;
  phase = 1.0f;
  phaseSpeed = (base::Rand() & 1) != 0 ? -effect.phaseSpeed : effect.phaseSpeed;
  color = MakeSpriteColour(effect, phase);
}

void VQ_Sprite::StepPhase(VQ_BaseSpriteProp& effect, bool respawn) {
  phase += effect.viewStep * phaseSpeed;
  if (phase < effect.phaseMin) {
    // The phase is set after InitSprite, so a respawned sprite starts at the minimum whatever the
    // effect wrote into it.
    if (respawn) effect.InitSprite(*this);
    phaseSpeed = -phaseSpeed;
    phase = effect.phaseMin;
  } else if (phase > effect.phaseMax) {
    phase = effect.phaseMax;
    phaseSpeed = -phaseSpeed;
  }
}

void VQ_Sprite::ClearTimers() {
  timer = 0.0;
  interval = 0.0f;
  pauseEnd = 0.0;
  pauseClock = 0.0;
}
