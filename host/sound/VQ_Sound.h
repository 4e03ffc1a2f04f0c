// The render object of a sound object: it owns the started clone and hands it every frame's
// update while enabled. The slide disables it when it is switched away, which stops the sound.
#pragma once

#include "host/sound/VQ_Sound_Ctrl.h"
#include "scene/objects/VQ_ABObj.h"

class VQ_Sound : public VQ_ABObj {
 public:
  static constexpr int kObjectKind = 1;

  // Takes over `clone` (already started).
  explicit VQ_Sound(VQ_Sound_Ctrl* clone);

  // Nothing to draw.
  void Draw(VQ_2D_Light*) override {}
  // Switched off: the sound stops first. Either way `enabled` follows.
  void SetVisible(bool on) override;
  void Update(double localTime) override;
  int GetObjectKind() override { return kObjectKind; }

  VQ_Sound_Ctrl* sound;  // the clone, owned through VQ_ABObj
  bool enabled = true;
};
