// A cursor over the Bezier samples of one spline path: particle routines and line objects use
// it to move along the path (step by step while emitting a line's vertices, by a distance per
// frame, or straight to a distance from the start).
//
// The cursor points at the samples it walks and does not keep the path alive; its owner must.
// Every operation treats fewer than two samples as an empty path. No operation allocates, reads
// past the samples, divides by a zero segment length or loops for longer than one pass over the
// samples (Seek bisects instead of scanning).
#pragma once

#include <vector>

#include "base/Math.h"
#include "base/VQ_SafePtr.h"
#include "scene/paths/PathSampling.h"

class SplinePath;

class ZQK_PathCursor {
 public:
  explicit ZQK_PathCursor(const std::vector<ZQK_PathSample>* samples) : samples_(samples) {}

  // A new cursor at segment 0, distance 0, over the path's samples.
  static VQ_SafePtr<ZQK_PathCursor> Create(const SplinePath& path);
  static VQ_SafePtr<ZQK_PathCursor> Create(const std::vector<ZQK_PathSample>& samples);

  // How many segments a move by `distance` would touch, without moving (1: it stays in the
  // current segment), clamped at the path's end. 0 for an empty path or a zero distance.
  int SegmentsAhead(float distance) const;

  // For emitting a line's vertices: the carried distance into the segment is added to
  // `distance` (and cleared). When the sum passes the current segment's end: the next sample's
  // position and direction, `distance` = what is left, the cursor on the next segment, true.
  // Otherwise the point at the sum along the segment, `distance` = 0, false. At the last sample:
  // its position and direction, distance 0, false. Empty path: distance 0, false.
  bool Step(float& distance, base::Vec3& position, base::Vec3& direction);

  // Walks `distance` from the start of the current segment. True with the point reached and the
  // segment's direction (the distance into the segment is kept); past the end the last sample's
  // position and direction, false. Empty path: nothing, false.
  bool MoveBy(float distance, base::Vec3& position, base::Vec3& direction);

  // Moves on by `distance` from the current place, over the path shifted sideways by `side`
  // (see SidePoint). True with the point and the segment vector (z = 0); past the end the cursor
  // stays at the end of the last segment, the end point is given and the result is false.
  // Empty path: false, outputs untouched.
  bool Advance(float distance, float side, base::Vec3& position, base::Vec3& segment);

  // As Advance, from the start of the path. A negative distance or an empty path: false,
  // outputs untouched; past the total length: the end, false.
  bool Seek(float distance, float side, base::Vec3& position, base::Vec3& segment);

  // Back to segment 0, distance 0.
  void Rewind() {
    index_ = 0;
    distance_ = 0;
  }

  int Index() const { return index_; }
  float Distance() const { return distance_; }
  const std::vector<ZQK_PathSample>& Samples() const { return *samples_; }
  // The path's length (the reach of the last segment); 0 for fewer than two samples.
  float PathLength() const {
    return samples_->size() < 2 ? 0.0f : (*samples_)[samples_->size() - 2].reach;
  }

 private:
  // Sets the cursor to the end of the last segment and gives that end point.
  void ToEnd(float side, base::Vec3& position, base::Vec3& segment);

  const std::vector<ZQK_PathSample>* samples_;
  int index_ = 0;
  float distance_ = 0;
};
