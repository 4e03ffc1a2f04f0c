// Lightning: flashes at random places, tilted up to 22.5 degrees either way, flickering while
// they fade, then a random delay before the next.
//
// Record "VQ_LightingConstructor", version 2: delay min, delay max (uint32, hundredths of a
// second; version 1 has neither), then the "VQ_BaseSpriteProp" record. After any version the
// timing holder's flags bit 0 is cleared and its type index set to 1 (with the switch), so the
// lightning always runs on its random timeline.
//
// Kept as stored scenes expect: the delay is waited on the view clock's last time, not scaled
// by the speed. The delay's span is formed in 64 bits, so the full 32-bit range works.
#pragma once

#include <cstdint>

#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_LightingConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 2;

  // Delays 1..5 s, blend mode 1, view flag 1.
  VQ_LightingConstructor();
  VQ_LightingConstructor(const VQ_LightingConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_LightingConstructor(*this); }
  // A dark flash at a random place inside the view, turned and mirrored at random.
  void InitSprite(VQ_Sprite& sprite) override;
  // Fades a flash (re-flashing at random), waits its delay, then flashes elsewhere.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // The colour as it is: the timeline does not fade a flash.
  uint32_t FadeColour(uint32_t argb) override { return argb; }

  // The next delay in seconds: min when max <= min, else rand() mod (max - min + 1) + min,
  // times 0.01.
  float DrawDelay() const;

  MediaParamT<unsigned int> delayMin{100};
  MediaParamT<unsigned int> delayMax{500};
};
