// Particles streaming along a spline path without a ribbon: born at the path's first control
// point, each travels the path at the speed times its own speed factor, spread sideways in a
// band that swells in from the start and out towards the end, waving (harmonic) or wandering
// (noise) inside it, and ends at the path's end. A particle's age is its distance along the
// path. Births follow the timeline's value; the system does its own catch-up for them.
//
// On the continuous timeline a reset pre-warms for the time a particle needs to run the path
// (length / speed) by the framework's pre-warm rule, so the path is already filled at the
// first frame; a speed of 0 or a path of fewer than two points runs no step.
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/paths/SplinePath.h"

class ZQK_ParticlePath : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kClassName[] = u"ZQK_ParticlePath";
  static constexpr int32_t kVersion = 1;
  // The particle value and factor that carry the sideways offset.
  static constexpr int kLateral = 6;

  ZQK_ParticlePath();
  // Values, scales and offsets (recomputed), the control points (shared) and their samples.
  ZQK_ParticlePath(const ZQK_ParticlePath& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_ParticlePath(*this); }
  // The base steps, one layer, the path's samples rebuilt.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // Births at the rate x the timeline's value, newborn i of n stepped by i x step / n here;
  // nothing is appended to `born`.
  void EmitParticles(float step, ZQK_Newborns& born) override;
  // Path length / speed.
  float GetPrewarmTime() const override;

  // The wander on the lateral factor, the band's two ramps, then the appearance's set-up with
  // a path tracker as the age limit.
  void InitPathParticle(ZQK_Particle& p);

  // The body after the class name and version (the version is not looked at); the record.
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  SplinePath path;
  ZQK_EvenImitter birthRate;          // value x 0.2 per second at timeline value 1
  MediaSpeedParam speed;              // path units per second, value 1
  UINTSclaleTo<float> speedSpread;    // x = 1 - value / 100: speed factors in [1, 2 - x]
  MediaParamT<unsigned int> bandWidth{0u};  // sideways amplitude, screen units
  MediaParamT<int> wanderMode{0};     // 0 harmonic, other noise
  UINTSclaleTo<float> waveFrequency;  // x 0.0004: radians per path unit, or noise frequency
  UINTSclaleTo<float> startWidth;     // band factor at the start (percent)
  UINTSclaleTo<float> endWidth;       // band factor at the end (percent)
  UINTSclaleTo<float> swellInEnd;     // fraction of the length where the band is full
  UINTSclaleTo<float> swellOutStart;  // fraction of the length where it starts to close
};
