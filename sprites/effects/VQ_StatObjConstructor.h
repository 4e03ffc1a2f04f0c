// Static objects: sprites at a placed centre, optionally turned, that stay where they are
// placed; flowers (static objects that sway about their base) and discharges (static objects
// whose strip picture jumps between frames at random).
//
// Records: "VQ_StatObjConstructor" v2 (placement rectangle as six int32: the placed bounds'
// left, right, top, bottom, written by the effect, then the centre x and y; the angle as
// uint32; version 1 then has flip v and flip u as int32, stored into the sprite flips), then the
// "VQ_BaseSpriteProp" record. "VQ_FlowerConstructor" v1 (sway amplitude float32) and
// "VQ_DischargeConstructor" v1 (no fields), then the "VQ_StatObjConstructor" record. The
// flower's reader presets timing flags bit 0 and fade mode 2 before its base record, whose
// timing holder then overwrites them.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "scene/params/GeometryParams.h"
#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_StatObjConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_StatObjConstructor() = default;
  VQ_StatObjConstructor(const VQ_StatObjConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_StatObjConstructor(*this); }
  bool IsExportFrameFull(int& count) override;
  // At the placed centre, shaped by the picture, turned by the angle; the placement's bounds
  // are written (nobody is told).
  void InitSprite(VQ_Sprite& sprite) override;
  // The quad of the placed bounds.
  VQ_TexQuad GetViewQuad() override;
  // Whether the point falls inside the placed bounds.
  bool HitTest(float x, float y) override;
  // A plain sprite array.
  ZQK_RenderObj* CreateRenderObject() override;

  MediaRectangle placement;
  MediaParamT<unsigned int> angle{0};  // degrees
  base::Matrix rotation = base::Matrix::Identity();
};

class VQ_FlowerConstructor : public VQ_StatObjConstructor {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_FlowerConstructor() = default;
  VQ_FlowerConstructor(const VQ_FlowerConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_FlowerConstructor(*this); }
  // Leans the flower by sin(sprite clock + phase) x amplitude degrees about its base.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // The timeline fades the alpha only in fade mode 1.
  uint32_t FadeColour(uint32_t argb) override;

  float swayAmplitude = 1.5f;  // degrees
};

class VQ_DischargeConstructor : public VQ_StatObjConstructor {
 public:
  static constexpr int32_t kVersion = 1;

  VQ_DischargeConstructor() = default;
  VQ_DischargeConstructor(const VQ_DischargeConstructor&) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_DischargeConstructor(*this); }
  // A random strip frame other than `frame`; with fewer than two frames, `frame` itself.
  unsigned NextFrame(unsigned frame) override;
};
