// Path animation: one picture carried back and forth along the straight segments between the
// path's control points (not its smoothed samples) at a speed in screen units per second,
// playing the picture's frames on a clock of its own. The picture stands upright, turns along
// its motion (orientation 1; standing still it keeps its last direction), or is mirrored while
// it does not move right (orientation 2) or while it moves down (orientation 3). It is drawn as
// one quad under the effect's current technique (fixed-function without one; there is no
// library effect to fall back to), never into the light map.
//
// Record "VQ_PathAnimtion", version 2: move speed, size (uint32), orientation, mirror
// vertically, mirror horizontally (int32), frame clock (uint32, from version 2; 100 before),
// then the "VQ_PathGenerator" record.
#pragma once

#include <cstdint>

#include "base/Math.h"
#include "generators/base/VQ_PathGenerator.h"
#include "scene/paths/ZQK_PingPongWalker.h"
#include "scene/params/TimeParams.h"

class VQ_PathAnimtion : public VQ_PathGenerator {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_PathAnimtion();
  VQ_PathAnimtion(const VQ_PathAnimtion& other) = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  // A new object first gets two points, at a third and two thirds of the scene's width on its
  // middle line; then the textured attach, one layer and the walk from the first point.
  void AttachRenderObject(VQ_ParticlesObj* object) override;
  // Both clocks, the frames of texture set 0, the walk and the layout.
  void Update(double time, VQ_ParticlesObj* object) override;
  void Render(VQ_2D_Light* layer, VQ_ParticlesObj* object) override;
  int DrawsToLightMap() override { return 0; }
  VQ_ParticleGenerator* Clone() const override { return new VQ_PathAnimtion(*this); }

  // Moves the picture `step` units along the control points, there and back. No point: it
  // stays; one point, or points that all coincide: it stands on the first.
  void Walk(float step);
  // Walks by `step`, then writes the picture's quad (none without a point).
  void LayOutPicture(VQ_ParticlesObj* object, float step);

  MediaSpeedParam moveSpeed;          // value x 3 units a second
  MediaSpeedParam frameClock;         // value x 0.01
  UINTSclaleTo<float> pictureSize;    // value / 100
  MediaParamT<int> orientation;       // 0 upright, 1 along the motion, 2 and 3 mirrored
  MediaParamT<int> flipVertically;    // this class's own mirror flags (the record's)
  MediaParamT<int> flipHorizontally;
  base::Vec3 previous{}, position{};
  base::Vec3 heading{1.0f, 0.0f, 0.0f};  // the last direction of motion, for orientation 1
  ZQK_PingPongWalker walker;

 protected:
  int LibraryEffectId() const override { return 0; }
};
