// A trail behind every particle of a list: each traced particle emits trail particles around
// its displaced centre (a circle emitter at an even rate), which live `lifetime` seconds, drift
// back to (or away from) the centre they were born at, and are drawn by the owner with the
// tracer's own appearance. Held by systems that trace their particles (the fireflies).
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleAppearance.h"

class ZQK_ParticleTracer {
 public:
  static constexpr int32_t kRecordVersion = 4;

  // `pool`: where the trail lives (the owner's pool, so the trail counts against its cap).
  explicit ZQK_ParticleTracer(ZQK_ParticlePool* pool);
  // Values, scales and offsets; the trail list is shared (same handles) in `pool`.
  ZQK_ParticleTracer(const ZQK_ParticleTracer& other, ZQK_ParticlePool* pool);
  ZQK_ParticleTracer(const ZQK_ParticleTracer&) = delete;
  ZQK_ParticleTracer& operator=(const ZQK_ParticleTracer&) = delete;
  virtual ~ZQK_ParticleTracer();

  // Sets up a trail newborn born around `centre`: kinematic, the appearance's set-up with an
  // age limit of `lifetime`, a velocity from the velocity factor k (k > 0: a random drift of
  // spread x r over the life; k <= 0: k x (newborn's displaced centre - centre) / lifetime), and
  // opacity sample 0.
  virtual void InitParticle(ZQK_Particle& p, const base::Vec3& centre, float spread);
  // With a positive lifetime every traced particle emits around its displaced centre (circle
  // diameter = circle factor x spread x its size sample) and the newborns join the trail; the
  // trail is stepped in any case.
  void Update(const ZQK_ParticleList& traced, float spread, float step);

  // The record (no class name): version 1..4 read, version 4 written.
  void Read(VQ_Archive& ar);
  void Write(VQ_Archive& ar);

  ZQK_ParticlePool* pool;
  ZQK_ImitterPair<ZQK_CircleImitter, ZQK_EvenImitter> emitter;
  ZQK_ParticleAppearance appearance;
  UINTSclaleTo<float> lifetime;        // seconds (x 0.01); 0 switches the trail off
  UINTSclaleTo<float> circleFactor;    // x 0.01
  UINTSclaleTo<float> velocityFactor;  // x 0.02 - 1
  ZQK_ParticleList trail;
  ZQK_Newborns newborns;  // kept across frames
};
