// Flows: sprites that drift along a direction with sideways turbulence, handled at each edge
// of the view by an edge control (wrap, bounce, pause). The rain is a flow of drops that pulse
// and are placed anew whenever their phase runs out.
//
// Record "VQ_FlowConstructor", version 4: direction, turbulence, drift rate (uint32 each, read
// without notifying), speed (float32), orientation (int32, from version 2; version 2 stores a
// flag: non-zero reads as 1), the top, bottom, left and right edge controls (from version 4),
// then the "VQ_BaseSpriteProp" record.
//
// Record "VQ_RainConstructor", version 1: no fields, then the "VQ_FlowConstructor" record.
//
// The drift changes at most once per 1 / (drift rate x 0.25) seconds of view time (never at
// rate 0). While a timeline fades, fewer sprites are drawn: GetSpriteCount is the count times
// the timeline value.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "scene/params/MediaControls.h"
#include "sprites/flow/VQ_BoundControl.h"
#include "sprites/sprite/VQ_BaseSpriteProp.h"

class VQ_FlowConstructor : public VQ_ParticleSystemCtrl {
 public:
  static constexpr int32_t kVersion = 4;

  // Edges of kinds 0..3 in member order, the direction watcher bound, timing flags bit 0.
  VQ_FlowConstructor();
  // The settings and the edges' values; the edges and the watcher are bound to the copy.
  VQ_FlowConstructor(const VQ_FlowConstructor& other);
  ~VQ_FlowConstructor() override;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_FlowConstructor(*this); }
  bool IsExportFrameFull(int& count) override;
  void InitSprite(VQ_Sprite& sprite) override;
  void UpdateSprite(VQ_Sprite& sprite) override;
  unsigned GetSpriteCount() override;

  // Direction matrix = rotation about z by (360 - degrees); flow velocity (speed, 0, 0, 0) and
  // side direction (0, 1, 0, 0) turned by it. Reads the speed as it is now.
  void OnDirectionChanged(unsigned int degrees);
  // Half extents, colour and, by the orientation, the axes of a placed sprite.
  void ShapeSprite(VQ_Sprite& sprite);

  MediaParamT<unsigned int> direction{0};  // degrees
  MediaFloat<unsigned int> turbulence;     // value x 3
  MediaFloat<unsigned int> driftRate;      // value x 0.25 changes per second
  float speed = 0.0f;                      // pixels per second of view time
  MediaParamT<int> orientation{0};  // 0 upright, 1 along the flow, 2 / 3 mirrored by vx / vy
  VQ_BoundControl topEdge, bottomEdge, leftEdge, rightEdge;
  base::Vec4 flowVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  base::Vec4 sideDirection{0.0f, 0.0f, 0.0f, 0.0f};
  base::Matrix directionMatrix = base::Matrix::Identity();

 private:
  void BindEdgesAndDirection();

  MediaCtrlHolder<VQ_FlowConstructor> controls_{this};
};

class VQ_RainConstructor : public VQ_FlowConstructor {
 public:
  static constexpr int32_t kVersion = 1;

  // Direction 270, speed 2000, scale 0.5..1, orientation 1.
  VQ_RainConstructor();
  VQ_RainConstructor(const VQ_RainConstructor&) = default;
  ~VQ_RainConstructor() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_RainConstructor(*this); }
  // count > 1.
  bool IsExportFrameFull(int& count) override;
  // A flow sprite at a random phase; along the fall with orientation 1.
  void InitSprite(VQ_Sprite& sprite) override;
  // The flow's step at full phase, then the drop's pulse (placed anew below its minimum).
  void UpdateSprite(VQ_Sprite& sprite) override;

  // A further 270-degree turn about z of a drop's axes.
  base::Matrix rainMatrix = base::MatrixRotationZ(4.712389f);
};
