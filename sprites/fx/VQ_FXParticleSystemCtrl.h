// The FX control line: sprite effects that draw through an effect file of their own rather than
// the fixed-function stages. `VQ_FXParticleSystemCtrl` adds the effect link and the loaded
// effect; two branches grow from it: `VQ_GlowEffectCtrl` (sprites with a glow, drawn by
// VQ_GlowingObj; the discharge) and `VQ_BaseFXCtrl` (sprites drawn by VQ_FXObj after the
// effect's own preparation; the explosion and the text sprites, through VQ_StatBaseFXCtrl).
//
// Record "VQ_FXParticleSystemCtrl", version 1: the effect link (path, 64-bit key), then the
// "VQ_BaseSpriteProp" record.
//
// Effects are loaded when the render object is built (CreateDeviceObjects, on the loader
// thread) from the document's cache: a link whose bytes cannot run here, or a library id we do
// not ship, gives our library's effect FallbackEffectId() (none when 0); an empty link stays
// without an effect, and every draw then works without one.
#pragma once

#include <cstdint>

#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/ResourceLoaders.h"
#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_FXParticleSystemCtrl : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_FXParticleSystemCtrl() = default;
  // Copies the settings and the link; the effect is shared (a new reference).
  VQ_FXParticleSystemCtrl(const VQ_FXParticleSystemCtrl&) = default;
  ~VQ_FXParticleSystemCtrl() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // effect = the link's effect from the thread's document (a held one is released first).
  virtual void CreateDeviceObjects();
  // Our library's effect for this class when its link cannot run here; 0: none.
  virtual int FallbackEffectId() const { return 0; }

  VQ_HLSLEffectFile effectLink;
  VQ_Effect effect;
};
