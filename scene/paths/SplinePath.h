// The editable Bezier path and the camera's path.
//
// A spline path's samples are its Bezier curve sampled 20 steps per segment. Adding a point
// shapes the handles: the new point's in handle points back a third of the way (x -0.33) to the
// previous point, and the previous point gets an out handle that mirrors its own in handle, or
// (when that is zero) mirrors the new point's in handle.
#pragma once

#include <vector>

#include "scene/paths/DX_SmartPnt.h"
#include "scene/paths/PathSampling.h"
#include "scene/paths/SmartPath.h"

class SplinePath : public SmartPath<DX_BSplinePnt> {
 public:
  static constexpr int kStepsPerSegment = 20;

  SplinePath() = default;
  SplinePath(const SplinePath&) = default;

  DX_SmartPnt* AddPoint(const DX_SmartPnt& position, MediaControl* source) override;
  void RebuildSamples() override;
  void ForEachSegment(const SegmentFunction& fn) override;

  // Samples the curve with `steps` steps per segment, forward or from the last point to the
  // first, into `out`; sets the total length.
  void Sample(std::vector<ZQK_PathSample>& out, int steps, bool reverse);

  const std::vector<ZQK_PathSample>& Samples() const { return samples; }

  std::vector<ZQK_PathSample> samples;
  float totalLength = 0;
};

class CameraPath : public SmartPath<DX_CamPathPnt> {
 public:
  CameraPath() = default;
  CameraPath(const CameraPath&) = default;
};
