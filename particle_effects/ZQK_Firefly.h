// Fireflies: the Brownian wanderers, each leaving a trail of small particles with a look of
// their own. The trail is layer 0, drawn first; the fireflies are layer 1, drawn over it with
// the full appearance. Either may glow into the slide's light map.
//
// Records before version 2 kept the trail's look in the system's: the trail takes the system's
// first picture, colours and effect, and the system keeps its second picture (or its list, when
// an old record has fewer than two).
#pragma once

#include <cstdint>

#include "particle_effects/ZQK_BrownAnimation.h"
#include "particles/system/ZQK_ParticleTracer.h"

class ZQK_Firefly : public ZQK_BrownAnimation {
 public:
  static constexpr char16_t kClassName[] = u"ZQK_Firefly";
  static constexpr int32_t kVersion = 2;

  ZQK_Firefly();
  // The animation and the trail (its particles shared, in the same pool).
  ZQK_Firefly(const ZQK_Firefly& other);
  // The trail goes before the base's particles and pool.
  ~ZQK_Firefly() override = default;

  ZQK_ParticleSystemCtrl* Clone() const override { return new ZQK_Firefly(*this); }
  // The trail's textures and effect too, and two layers.
  void AttachMech(ZQK_ParticleSystemMech* render) override;
  // The wanderers into layer 1, then the trail emits, steps and goes into layer 0.
  void Update(double time) override;
  // The trail, then the fireflies, each after its light-map switch when it glows there.
  void Render(VQ_2D_Light* target, int* lightMapCounter) override;
  // One for each of the two looks that glows into the light map.
  int DrawsToLightMap() const override;

  // The body after the class name and version (0 to 2); the record (version 2).
  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  ZQK_ParticleTracer trail;

 private:
  // The look of records before version 2, split between the trail and the system.
  void SplitOldLook();
};
