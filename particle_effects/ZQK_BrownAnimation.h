// Particles wandering inside a rectangle: each flies at 75 to 100 screen units per second
// towards a new random heading every so often (1 / frequency seconds on average), turns by a
// constant acceleration over a short steering time, and is steered back towards the centre at
// 100 units per second whenever it leaves the rectangle. The particles never die; they are made
// once, when the render object attaches, and drawn as plain screen-aligned quads in layer 0.
// The animation runs on a clock of its own at speed 1 (the system's speed is not used).
//
// The count comes from the file: the framework's cap bounds it. On a timeline other than the
// continuous one the reset empties the list and nothing refills it.
#pragma once

#include <cstdint>

#include "particles/system/ParticleEmitters.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"

// The steering of one wanderer. Keeps pointers to its owner's rectangle and parameters and
// reads them at each step (the owner outlives its particles).
class IPR_Brownian : public InnerParticleRoutine {
 public:
  // Speed rand() / 32767 x 25 + 75 in a random heading, no acceleration, inside, the heading
  // timer drawn in [0.5 / f, 1.5 / f].
  IPR_Brownian(const MediaQuad* area, const UINTSclaleTo<float>* travel,
               const UINTSclaleTo<float>* frequency, const UINTSclaleTo<float>* steering);
  // Steers back to the centre once outside (the edges count as inside), new headings while
  // inside, then the move scaled by the travel scale. Always true.
  bool Step(float dt, ZQK_Particle& p) override;

  const MediaQuad* area;
  const UINTSclaleTo<float>* travelScale;
  const UINTSclaleTo<float>* headingFrequency;
  const UINTSclaleTo<float>* steeringTime;
  base::Vec3 velocity{};
  base::Vec3 acceleration{};
  float steeringLeft = 0.0f;
  float headingTimer = 0.0f;
  bool wasInside = true;

 private:
  float DrawHeadingTimer() const;
};

class ZQK_BrownAnimation : public ZQK_ParticleSystemCtrl {
 public:
  static constexpr char16_t kClassName[] = u"ZQK_BrownAnimation";
  static constexpr int32_t kVersion = 1;
  // The speed a wanderer outside the rectangle is steered to (units per second).
  static constexpr float kReturnSpeed = 100.0f;

  ZQK_BrownAnimation();
  ZQK_BrownAnimation(const ZQK_BrownAnimation& other) = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_BrownAnimation(*this); }
  // The base steps, one layer; without the keep-id flag the rectangle becomes the screen; then
  // Populate.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The appearance's clocks, the own clock, the steps, then the plain quads of layer 0.
  void Update(double time) override;
  void EmitParticles(float, ZQK_Newborns&) override {}

  // Tops the list up to the count (uniform over the rectangle, each with its steering and the
  // system's first colour) or cuts it to the count.
  void Populate();

  // The body after the class name and version (the version is not looked at); the record.
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  MediaParamT<unsigned int> count{0u};
  UINTSclaleTo<float> travelScale;       // x 0.04: 25 is 1
  UINTSclaleTo<float> headingFrequency;  // x 0.02 + 0.1 headings per second
  UINTSclaleTo<float> steeringTime;      // x 0.02 + 0.02 seconds
  ZQK_RectImitter area;  // corner 0 holds the smallest x and y, corner 3 the largest
  MediaSpeedParam clock;  // x 0.01, value 100; not stored

 protected:
  // The animation's own clock, the appearance's clocks and the wanderers' steps; the step.
  float Advance(double time);
  // The record from its class name on (the firefly's record holds it whole).
  bool WriteAnimation(VQ_Archive& ar);
};
