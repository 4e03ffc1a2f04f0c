// Smoke: an origin generator whose particles are puffs. Each puff leaves the centre in a
// direction of the emission sector, is pushed sideways by a constant wind, grows from 0.5 to
// 1.5, fades in quickly and out slowly, and turns. The generator runs 5 s of emission when its
// render object is attached, so the smoke is there when the slide comes up. The puffs are drawn
// as turned quads in one layer with the first picture, under the effect's current technique;
// without an effect they draw fixed-function (there is no library effect to fall back to).
//
// Record "VQ_Smoke", version 1: wind (uint32), then the "VQ_ParticleOriginGenerator" record.
#pragma once

#include <cstdint>

#include "generators/base/VQ_ParticleOriginGenerator.h"

class VQ_Smoke : public VQ_ParticleOriginGenerator {
 public:
  static constexpr int32_t kVersion = 1;
  // The pre-warm at attachment: this many steps of this many emitter seconds.
  static constexpr int kPrewarmSteps = 100;
  static constexpr float kPrewarmStep = 0.05f;

  VQ_Smoke();
  VQ_Smoke(const VQ_Smoke& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  void Update(double time, VQ_ParticlesObj* object) override;
  // The static attach, one layer, then the pre-warm.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  VQ_ParticleGenerator* Clone() const override { return new VQ_Smoke(*this); }
  // The origin particle with the wind, the five callbacks, size 0.5, opacity 0 and turned axes.
  VQ_OriginParticle NewParticle() override;

  // One quad per puff in layer 0 (none when there is no puff).
  void LayOutPuffs(VQ_ParticlesObj* object);

  UINTSclaleTo<float> wind;  // x acceleration: value x 2 - 100

 protected:
  int LibraryEffectId() const override { return 0; }
};
