// One sprite of a sprite effect: a textured quad around its position, spanned by two axes and
// two half extents, with its texture ranges, its phase (the intensity that multiplies its alpha)
// and the state the effects and edge controls keep per sprite. The sprite list of the sprite
// geometry (ParticleGeomArray) owns them; the effect's InitSprite and UpdateSprite fill them in.
//
// Times compared with the view clock (timer, pause end, pause clock) are doubles, as the clock.
#pragma once

#include <cstdint>

#include "base/Math.h"

class VQ_BaseSpriteProp;

struct VQ_Sprite {
  base::Vec3 directionFactors{0.0f, 0.0f, 0.0f};  // per-axis factors of a flow's velocity
  base::Vec3 velocity{0.0f, 0.0f, 0.0f};          // units per second of the view clock
  base::Vec3 position{0.0f, 0.0f, 0.0f};          // quad centre, scene pixels
  float scale = 1.0f;
  base::Matrix stepRotation = base::Matrix::Identity();  // turned into the axes each update
  float v0 = 0.0f, v1 = 1.0f;  // texture v at the two ends along the second axis
  float u0 = 0.0f, u1 = 1.0f;  // texture u at the two ends along the first axis
  float halfWidth = 0.0f;      // negative mirrors the quad
  float halfHeight = 0.0f;
  float aspect = 1.0f;  // picture height / width (times the strip frame count with the strip on)
  base::Vec3 firstAxis{1.0f, 0.0f, 0.0f};
  base::Vec3 secondAxis{0.0f, 1.0f, 0.0f};
  float phase = 1.0f;
  double timer = 0.0;  // view time of the sprite's last change (meaning per effect)
  float interval = 0.0f;
  int32_t edgeState = -1;  // -1 free, else the kind (0..3) of the edge control holding it
  int32_t wrapped = 0;
  double pauseEnd = 0.0;    // view time at which a pause ends
  double pauseClock = 0.0;  // view time counted during a pause
  uint8_t waiting = 0;
  uint32_t color = 0;  // ARGB before the effect's FadeColour
  float phaseSpeed = 0.0f;

  // Position (100, 100, 0), zero factors and velocity, the picture's aspect, default axes, a
  // random scale in the effect's range (one draw) and the half extents from size and scale.
  void Init(const VQ_BaseSpriteProp& effect);
  // Free of every edge, phase 1, timers 0, the phase speed +- the effect's (one draw for the
  // sign), the colour from the phase.
  void ResetState(const VQ_BaseSpriteProp& effect);
  // Phase += view step x phase speed, turned back at the effect's bounds; below the minimum a
  // respawning sprite is placed anew by the effect first.
  void StepPhase(VQ_BaseSpriteProp& effect, bool respawn);
  // Timer, interval, pause end and pause clock = 0.
  void ClearTimers();
  // The half extents along the axes from a base half size d = size x scale x 0.5 and the aspect:
  // aspect < 1 keeps the width d, else the height d.
  void ShapeFromAspect(float d);
};
