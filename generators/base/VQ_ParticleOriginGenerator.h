// A centred generator that emits particles from its centre at a steady rate scaled by the
// object's timeline value, in directions drawn from a sector. Its particles are not rule-driven
// generator particles but origin particles with up to five callbacks each; a subclass makes
// them (NewParticle), gives them callbacks and draws them. The particles follow the emitter
// speed's clock, not the playback speed's.
//
// Record "VQ_ParticleOriginGenerator", version 2: lifetime, rate, size, direction (uint32
// each), spread (uint32, from version 2; 0 before), emitter speed (uint32), then the
// "VQ_StaticGenerator" record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "generators/base/VQ_StaticGenerator.h"
#include "scene/params/GeometryParams.h"

struct VQ_OriginParticle;

// One callback of an origin particle: the function and its two constants.
struct VQ_OriginCallback {
  using Function = void (*)(VQ_OriginParticle& particle, float dt, const VQ_OriginCallback& entry);
  Function function = nullptr;
  float k0 = 0, k1 = 0;
};

struct VQ_OriginParticle {
  static constexpr int kMaxCallbacks = 5;

  // Appends a callback after the others; false (dropped) when all slots are taken.
  bool AddCallback(VQ_OriginCallback::Function function, float k0 = 0, float k1 = 0);

  float lifeLeft = -1.0f;  // seconds; the particle dies below 0
  base::Vec3 position{};
  base::Vec3 velocity{0.0f, -200.0f, 0.0f};
  base::Vec3 acceleration{};
  base::Vec3 axisU{};
  base::Vec3 axisV{};
  float size = 100.0f;
  float opacity = 1.0f;
  std::array<VQ_OriginCallback, kMaxCallbacks> callbacks{};
  uint8_t callbackCount = 0;
};

// position += v dt + a dt^2 / 2; v += a dt.
void OriginMove(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry);
// size += k0 dt.
void OriginGrow(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry);
// While life left > k1: opacity += k0 dt.
void OriginFadeIn(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry);
// While life left < k1: opacity -= k0 dt.
void OriginFadeOut(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry);
// Turns both axes about Z by k0 degrees per second.
void OriginSpin(VQ_OriginParticle& p, float dt, const VQ_OriginCallback& entry);

class VQ_ParticleOriginGenerator : public VQ_StaticGenerator {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_ParticleOriginGenerator();
  VQ_ParticleOriginGenerator(const VQ_ParticleOriginGenerator& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // Advances the emitter clock, steps the particles, then emits one particle per
  // 1 / (v x rate) seconds of backlog (v the timeline's value), strictly more backlog than an
  // interval each. Particles made in this frame are not stepped in it. While v x rate is 0 the
  // backlog is dropped; a full list ends the emission and empties the backlog.
  void Update(double time, VQ_ParticlesObj* object) override;
  // A particle at the centre with the generator's lifetime and a velocity of 100 along a
  // direction of the sector; no callbacks.
  virtual VQ_OriginParticle NewParticle();
  // Each particle: life left -= step, every callback in order, removed when life left < 0.
  void StepOriginParticles(float step);
  // The emission part of Update for a step of `step` emitter seconds (a pre-warm runs it alone).
  void EmitOriginParticles(float step);

  UINTSclaleTo<float> lifetime;  // value x 0.04 seconds
  MediaParamT<unsigned int> rate;
  MediaParamT<unsigned int> size;
  MediaSector direction;
  MediaSpeedParam emitterSpeed;  // value 1 x 0.02; its words are the particles' clock
  std::vector<VQ_OriginParticle> particles;
  double backlog = 0;  // emission time not yet turned into particles
};
