// The walker that every path carries for an object shuttling back and forth along the path's
// plain polyline: it runs to the last sample, turns, runs back to the first, turns, and so on.
//
// The owner adds its step to `distanceToGo` and then calls Advance. A step may cross several
// segments. Degenerate polylines are walked safely: with no sample the position is left alone,
// with one sample (or samples that all coincide) the walker stands on that point, zero-length
// segments are stepped over, and a step longer than a whole round trip is folded, so one call
// never takes more than two round trips over the samples.
#pragma once

#include <vector>

#include "base/Math.h"

struct ZQK_PingPongWalker {
  float distanceToGo = 0;
  float spare = 0;
  int index = 0;
  bool forward = true;
  float spareTriple[3] = {};
  base::Vec3 direction;  // unit direction of the segment being walked

  // Back to the first sample, moving forward, nothing to go.
  void Reset();

  // Moves by `distanceToGo` along `polyline` and writes the point reached. The distance left
  // inside the current segment stays in `distanceToGo`.
  void Advance(const std::vector<base::Vec3>& polyline, base::Vec3& position);
};
