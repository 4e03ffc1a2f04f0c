// The underwater light: a background layer that puts the whole finished frame under water. The
// layer always asks for the light map, so its picture and every render object of the slide are
// drawn there; ComposeFrame ends that pass and draws the frame once through an embedded
// VQ_UnderwaterFX (library effect 88), which wobbles it over the layer's screen quad. The layer
// has no setting of its own: its settings are the embedded effect's.
//
// Record "FakeUndervater" 2: the embedded "VQ_UnderwaterFX" record, then the "VQ_2D_Light"
// record. Version 1 holds in its place one uint32, the effect's speed value stored halved (the
// remainder dropped); the effect's observers are told when the halved value differs from the
// stored one, so a stored 0 keeps the constructed speed factor.
//
// Without effect 88 the frame is drawn to the target unchanged; with no light map (none could
// be made) the frame was drawn straight to the target and stays as drawn.
#pragma once

#include <vector>

#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_WavesFX.h"

class FakeUndervater : public VQ_2D_Light {
 public:
  static constexpr int32_t kVersion = 2;

  FakeUndervater();
  ~FakeUndervater() override;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  // The base's objects, then the effect loaded with no mask (the mask reads as everywhere).
  void CreateDeviceObjects() override;
  // Ends the light-map pass (not cleared), makes its texture the target texture and draws it
  // through the effect; then the borders unless severalTargets.
  void ComposeFrame(bool severalTargets) override;
  // The camera, then the effect's clock.
  void Update(double time) override;
  bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;
  bool NeedsLightMap() const override { return true; }

  // The effect's settings of `from`, member by member, each scaled one recomputed.
  void AssignEffect(const VQ_UnderwaterFX& from);

  VQ_UnderwaterFX effect;
};

// Registers the underwater light in the 2D-light registry.
void RegisterFakeUndervater();
