// The FX branch whose sprites are drawn through the effect after the effect's own preparation
// (PrepareDraw): the explosion and the text sprites, through VQ_StatBaseFXCtrl, which adds a
// position and a size in pixels. Drawn by VQ_FXObj.
//
// "VQ_BaseFXCtrl", version 1, has no fields: its record is the "VQ_FXParticleSystemCtrl"
// record. Its reader (ReadBaseRecord) reads the class names and versions of both levels
// without checking them, then the FX fields.
//
// "VQ_StatBaseFXCtrl", version 2: position x, y, z (float32), height and width (uint32, from
// version 2), then the "VQ_BaseFXCtrl" record. Read by the subclass reader after the
// subclass's own fields.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "sprites/fx/VQ_FXParticleSystemCtrl.h"

class ParticleGeomArray;
class VQ_2D_Light;

class VQ_BaseFXCtrl : public VQ_FXParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_BaseFXCtrl() = default;
  VQ_BaseFXCtrl(const VQ_BaseFXCtrl&) = default;
  ~VQ_BaseFXCtrl() override = default;

  bool Write(VQ_Archive& ar) override;
  // A VQ_FXObj over a clone.
  ZQK_RenderObj* CreateRenderObject() override;
  // Sets the effect up for drawing `geometry` on `target`; true when the target is to draw it
  // with the effect.
  virtual bool PrepareDraw(VQ_2D_Light* target, ParticleGeomArray& geometry) = 0;

  // The "VQ_BaseFXCtrl" head, the "VQ_FXParticleSystemCtrl" head (neither checked), then the
  // FX body.
  bool ReadBaseRecord(VQ_Archive& ar);
};

class VQ_StatBaseFXCtrl : public VQ_BaseFXCtrl {
 public:
  static constexpr int32_t kVersion = 2;

  // Position at the scene centre of the current scene frame, height and width 0.
  VQ_StatBaseFXCtrl();
  VQ_StatBaseFXCtrl(const VQ_StatBaseFXCtrl&) = default;
  ~VQ_StatBaseFXCtrl() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // The FX step alone (the effect).
  void CreateDeviceObjects() override;

  MediaParamT<base::Vec3> position;
  MediaParamT<unsigned int> height{0};
  MediaParamT<unsigned int> width{0};
};
