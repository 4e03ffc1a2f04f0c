// Brownian animation: a fixed number of pictures drifting at random inside the generator's
// region, each moved by a drifting rule (new random velocities now and then, steered back
// towards the centre when it leaves the region). All show the current frame of the first
// picture, played on a frame clock of their own, in the primary colour; the timeline does not
// fade them. They are drawn as one layer under the effect's current technique (fixed-function
// without one: there is no library effect to fall back to), never into the light map.
//
// Record "VQ_BrownAnimation", version 2: count, size, speed, change period, steering time, frame
// clock (from version 2; 100 before) (uint32 each), then the "VQ_ParticleRctRgnGenerator"
// record.
#pragma once

#include <cstdint>

#include "generators/base/VQ_ParticleRctRgnGenerator.h"
#include "scene/params/TimeParams.h"

class VQ_BrownAnimation : public VQ_ParticleRctRgnGenerator {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_BrownAnimation();
  // Copies every setting and the pictures; the settings block and the pictures' rules then
  // read this object's members.
  VQ_BrownAnimation(const VQ_BrownAnimation& other);

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The region attach; the pictures are dropped (the first update places them anew).
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  // Frames, the base step, the count kept, the layout.
  void Update(double time, VQ_ParticlesObj* object) override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  VQ_ParticleGenerator* Clone() const override { return new VQ_BrownAnimation(*this); }

  // Adds pictures at random points of the region (y drawn first) until there are `count` (at
  // most kMaxParticles), or cuts the list to them.
  void KeepCount();
  // One quad per picture in layer 0: the first picture's size x the size factor.
  void LayOutPictures(VQ_ParticlesObj* object);

  MediaParamT<unsigned int> count;
  UINTSclaleTo<float> pictureSize;   // value / 100
  UINTSclaleTo<float> driftSpeed;    // value x 0.04
  MediaSpeedParam frameClock;        // value x 0.01
  UINTSclaleTo<float> changePeriod;  // value x 0.08 + 0.25 seconds
  UINTSclaleTo<float> steeringTime;  // value x 0.02 + 0.02 seconds

 protected:
  int LibraryEffectId() const override { return 0; }

 private:
  // Points the drifting rules' settings block at this object's members.
  void PointSettings();
};
