// Radial rays: a fan of textured rays around the generator's centre, n quads starting at the
// centre at equal angles, or at uneven lengths and angles drawn from the stored seed (the same
// fan in every frame and after every reload; the fan has its own stream, so nothing else that
// draws random numbers sees it). The fan turns, turns the other way or swings on its rotation
// clock, and shrinks (fade switch 0) or fades (fade switch 1) with the timeline by the fade
// depth. The rays are laid out again before each draw and drawn with the single-layer pass in
// the pictures of the texture set at the texture index.
//
// Record "VQ_RadialRays", version 1: ray length, width, count (uint32), texture index,
// irregular (int32), seed, irregularity, rotation clock (uint32), rotation mode (int32), fade
// depth, swing amplitude (uint32), then the "VQ_StaticGenerator" record.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "generators/base/VQ_StaticGenerator.h"
#include "scene/params/TimeParams.h"

class VQ_RadialRays : public VQ_StaticGenerator {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_RadialRays();
  VQ_RadialRays(const VQ_RadialRays& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // A free-standing copy handed to the document context.
  void SpawnInstance() override;
  // The rotation clock (its total wrapped by a turn) and the fan's rotation by the mode.
  void Update(double time, VQ_ParticlesObj* object) override;
  // LayOutRays, then the single-layer pass with the texture set at the texture index.
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  // The static attach, the target, one layer, the first layout.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  // The blend mode's rule while the pass can run; 0 without an effect or a target (the rays
  // are then drawn straight onto the slide, and a cleared light map would stay blank).
  int DrawsToLightMap() override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_RadialRays(*this); }

  // Writes the rays into layer 0: at most kMaxParticles of them.
  void LayOutRays(VQ_ParticlesObj* object);
  // The fan's angle for the clock's total and the mode (radians).
  float Angle() const;

  MediaParamT<unsigned int> rayLength;
  MediaParamT<unsigned int> rayWidth;
  MediaParamT<unsigned int> rayCount;
  MediaParamT<int> textureIndex;
  MediaParamT<int> irregular;
  MediaParamT<unsigned int> seed;
  UINTSclaleTo<float> irregularity;  // g = 1 - value / 100
  MediaSpeedParam rotationClock;     // value x 0.02, radians a second
  MediaParamT<int> rotationMode;     // 0 turn, 1 the other way, 2 swing
  UINTSclaleTo<float> fadeDepth;     // j = 1 - value / 100
  UINTSclaleTo<float> swingAmplitude;  // value x 0.02 radians
  base::Matrix rotation = base::Matrix::Identity();
};
