// The air brushes: generators that draw dabs painted in the editor. Every dab is a stored brush
// particle (position and ten components kept in the scene file) laid out as a turned quad.
//
// - VQ_Bling: glints that grow, shrink and restart while turning, drawn in the secondary colour
//   with the first picture and, over it, in the primary colour with the second.
// - VQ_CustomAirBrush: the dabs in the user's own picture, which may have several frames.
// - VQ_TwinklingStars: stars whose size twinkles.
// - VQ_Aurora: a curtain whose height, brightness and sway follow three travelling sines.
//
// Record "VQ_AirBrush", version 3: size (uint32); the brush particles (from version 2: uint32
// count, per particle x, y, z and uint32 n, then n values: component i and, from version 3,
// component i + 5 after it; version 1: int32 count and positions only); then the
// "VQ_TexParticleGenerator" record. Values for components past the ten a particle holds are
// read and dropped. Version 2 particles get component 9 = 0. The writer writes n = 5.
//
// The custom air brush and the twinkling stars make no render target, so they draw their layer
// straight onto the slide; none of the family draws into the light map but the bling and the
// aurora, and those only when their passes can run.
#pragma once

#include <cstdint>
#include <vector>

#include "generators/base/VQ_TexParticleGenerator.h"
#include "scene/params/TimeParams.h"

class VQ_AirBrush : public VQ_TexParticleGenerator {
 public:
  static constexpr int32_t kVersion = 3;

  VQ_AirBrush() = default;
  VQ_AirBrush(const VQ_AirBrush& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  bool EditorQuery() const override { return false; }

  // Layer 0 from the stored texture set 0.
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  void Update(double, VQ_ParticlesObj*) override {}
  // The textured attach and one layer.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  // The editor's paint operation: a dab at the point (the four values unused), laid out.
  virtual void AddParticle(base::Vec3 point, float a, float b, float c, float d);

  // One turned quad per dab in layer 0: size x scale wide, size x aspect x scale high, alpha
  // from the timeline value and the dab's opacity, in the primary colour.
  void LayOutBrush();

  MediaParamT<unsigned int> size;  // quad width in pixels
  float aspect = 1.0f;             // quad height / width
  std::vector<VQ_GenParticle> brush;
};

class VQ_Bling : public VQ_AirBrush {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_Bling();
  VQ_Bling(const VQ_Bling& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  void SpawnInstance() override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  void Update(double time, VQ_ParticlesObj* object) override;
  // The textured attach, two layers, the target and every dab armed with a random head start.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_Bling(*this); }
  // A dab at the point: size factor a, phase c x 2 pi; armed with a head start.
  void AddParticle(base::Vec3 point, float a, float b, float c, float d) override;

  // Life and scale to 0 and the grow-and-shrink rules; returns the cycle length G + S. A
  // cycle of 0 (both times 0) gives no rules: the glint stays at its minimum size.
  float ArmParticle(VQ_GenParticle& particle) const;
  // Arms the dab and runs its rules for a random part of its cycle, in ten steps.
  void HeadStart(VQ_GenParticle& particle) const;

  MediaSpeedParam twinkleSpeed;  // value x 0.02; its words are the glints' clock
  TimeParam growTime;
  TimeParam shrinkTime;
  // value x 0.02 radians per second; its clock (kept wrapped by 2 pi) turns the glints
  MediaSpeedParam rotationSpeed;
  UINTSclaleTo<float> minimumSize;  // value x 0.01
};

class VQ_CustomAirBrush : public VQ_AirBrush {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_CustomAirBrush();
  VQ_CustomAirBrush(const VQ_CustomAirBrush& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The current frame of the brush picture onto the slide.
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  // Steps the frames by their delays on the animation clock; lays the dabs out again whenever
  // the timeline's value changed.
  void Update(double time, VQ_ParticlesObj* object) override;
  // The textured attach, one layer, the brush frames and their aspect; lays the dabs out.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_CustomAirBrush(*this); }

  VQ_ImageFileLink brushPicture;
  MediaSpeedParam animationSpeed;  // value x 0.01
  VQ_TextureSet brushFrames;
  double lastChange = 0;  // animation clock time of the last frame change
  float laidOutValue = -1.0f;  // the timeline value of the last layout (-1: none yet)
};

class VQ_TwinklingStars : public VQ_AirBrush {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_TwinklingStars();
  VQ_TwinklingStars(const VQ_TwinklingStars& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // Steps every star's twinkle on the twinkle clock, then lays them out.
  void Update(double time, VQ_ParticlesObj* object) override;
  // The textured attach, one layer and a twinkle on every star's scale.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_TwinklingStars(*this); }
  // A star at the point: scale a, a random opacity in [0.5, 1], a twinkle.
  void AddParticle(base::Vec3 point, float a, float b, float c, float d) override;

  MediaSpeedParam twinkleSpeed;  // value x 0.01 + 1
};

class VQ_Aurora : public VQ_AirBrush {
 public:
  static constexpr int32_t kVersion = 1;

  // One travelling sine: its clock, amplitude and wavelength.
  struct Wave {
    MediaSpeedParam speed;  // value x 0.03
    UINTSclaleTo<float> amplitude;
    UINTSclaleTo<float> wavelength;  // value + 1
    // amplitude x sin(c / wavelength + clock total); the total is kept wrapped by 2 pi.
    float At(float c) const;
  };

  VQ_Aurora();
  VQ_Aurora(const VQ_Aurora& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  void SpawnInstance() override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  void Update(double time, VQ_ParticlesObj* object) override;
  // The textured attach, one layer and the target.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override;
  VQ_ParticleGenerator* Clone() const override { return new VQ_Aurora(*this); }
  // A dab at the point: scale a, opacity b, angle c, position along the curtain d.
  void AddParticle(base::Vec3 point, float a, float b, float c, float d) override;

  // Lays the curtain out with the waves' current phases.
  void LayOutCurtain();

  MediaParamT<unsigned int> height;
  Wave heightWave, brightnessWave, swayWave;
  MediaParamT<unsigned int> swayDirection;  // degrees
};
