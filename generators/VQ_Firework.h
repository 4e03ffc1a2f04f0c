// Fireworks: from the centre, a burst of sparks in all directions each time the object's
// timeline switches on, or, under a continuous timeline, a steady stream of single sparks.
// Sparks may leave trails (the generator's trail emission). Sparks and trails are drawn as a
// core in the primary colour and a larger glow in the secondary colour, into the two masks of
// our effect 4071 (see MaskPass.h), with the first picture.
//
// VQ_Firework keeps the origin generator's emitter clock and record but none of its particles:
// sparks are rule-driven particles in the stored list, trails in the active list. The origin
// record's lifetime, rate, size and sector are read and written but not used.
//
// Record "VQ_FireworkSimple", version 1: sparks per burst, spark size, burst speed, glow size
// (uint32 each), then the "VQ_ParticleOriginGenerator" record.
#pragma once

#include <cstdint>

#include "generators/base/VQ_ParticleOriginGenerator.h"

class VQ_Firework : public VQ_ParticleOriginGenerator {
 public:
  VQ_Firework();
  VQ_Firework(const VQ_Firework& other) = default;

  void SpawnInstance() override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  // The emitter clock, BurstStep and LayOutSparks.
  void Update(double time, VQ_ParticlesObj* object) override;
  // The target, the static attach, no sparks, two layers.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override;
  // Gives a new spark its life and rules for a life of `life` seconds.
  virtual void InitSpark(VQ_GenParticle& spark, float life) = 0;

  // Steps sparks and trails, emits trails, then fires a burst at the start of an on-period
  // (re-armed while the timeline is off), or under a continuous timeline one spark per
  // 0.5 / sparks per burst seconds.
  void BurstStep(float dt);
  // Cores into layer 0 and glows into layer 1: sparks, then trails (at alpha factor 1).
  void LayOutSparks(VQ_ParticlesObj* object);

  MediaParamT<unsigned int> sparksPerBurst;
  MediaParamT<unsigned int> sparkSize;
  UINTSclaleTo<float> burstSpeed;         // value x 4 units per second
  UINTSclaleTo<float> glowSize;           // value x 0.04 + 1
  UINTSclaleTo<float> sparkAcceleration;  // value x 4; not stored
  int armed = 1;
  double nextSparkTime = 0;  // emitter clock time of the next single spark

 protected:
  int LibraryEffectId() const override;

 private:
  // Appends a spark at the centre with a life of `life` seconds; false when the list is full.
  bool AddSpark(float life);
};

class VQ_FireworkSimple : public VQ_Firework {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_FireworkSimple() = default;
  VQ_FireworkSimple(const VQ_FireworkSimple& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // Fades from the timeline's value to 0 and grows by the size factor over the trail lifetime,
  // drifting at a random speed up to the generator's speed.
  void InitParticle(VQ_GenParticle& fresh, const VQ_GenParticle& source) override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_FireworkSimple(*this); }
  // Life 0, scale 1, a life rate of 1 / life and a throw at the burst speed.
  void InitSpark(VQ_GenParticle& spark, float life) override;
};
