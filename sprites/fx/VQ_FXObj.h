// The render object of the VQ_BaseFXCtrl branch: the effect clone and its sprite geometry,
// drawn through the effect whenever the effect's PrepareDraw agrees.
#pragma once

#include "scene/objects/VQ_ABObj.h"
#include "sprites/sprite/ParticleGeomArray.h"

class VQ_BaseFXCtrl;

class VQ_FXObj : public VQ_ABObj, public ParticleGeomArray {
 public:
  // Takes over the clone: its sprites, then its device objects.
  explicit VQ_FXObj(VQ_BaseFXCtrl* clone);
  ~VQ_FXObj() override;

  // The target's DrawGeometryWithEffect when PrepareDraw answers true.
  void Draw(VQ_2D_Light* target) override;
  // Clocks, every sprite, the quads.
  void Update(double localTime) override;

  VQ_BaseFXCtrl* Effect() const { return fx_; }

 private:
  VQ_BaseFXCtrl* fx_;  // the clone, owned by the VQ_ABObj part
};
