// Sampling of drawn paths into polylines that objects move along.
//
// Two kinds of samples exist: the plain polyline (points only; either the control points or a
// smooth curve through them, built with the cubic spline below) and the Bezier samples of a
// spline path, which also carry the unit tangent, the length of the segment to the next sample
// and the running length. Sampling runs when a path changes or is loaded, never per frame.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Math.h"

// One sample of a Bezier path. 32 bytes: position, unit tangent ((0, 0, 0) where the tangent is
// zero), the distance to the next sample and the distance along the path from the first sample
// to the next one. The last sample has segmentLength 0 and reach 0, so the total length of a
// path is the reach of the sample before the last.
struct ZQK_PathSample {
  base::Vec3 position;
  base::Vec3 direction;
  float segmentLength = 0;
  float reach = 0;
};
static_assert(sizeof(ZQK_PathSample) == 32, "a path sample is 32 bytes");

// One cubic Bezier segment from P0 to P3 with control points P1, P2, sampled in `steps` equal
// parameter steps (steps + 1 samples, both ends included). When `positions` already ends exactly
// at P0 the first sample is skipped, so consecutive segments do not repeat their shared point.
// Positions and unscaled tangents are appended. A step count below 1 appends nothing.
void SampleCubicBezier(std::vector<base::Vec3>& positions, std::vector<base::Vec3>& tangents,
                       base::Vec3 p0, base::Vec3 p1, base::Vec3 p2, base::Vec3 p3, int steps);

// Turns sampled positions and tangents (equal counts) into path samples: directions normalised,
// segment lengths and reaches filled in. Returns the total length.
float BuildPathSamples(const std::vector<base::Vec3>& positions,
                       const std::vector<base::Vec3>& tangents,
                       std::vector<ZQK_PathSample>& samples);

// A control point of a Bezier path as the sampler sees it: the position and the offsets of the
// control points toward the next point (out) and from the previous point (in).
struct ZQK_BezierKnot {
  base::Vec3 position;
  base::Vec3 outHandle;
  base::Vec3 inHandle;
};

// Samples the Bezier path through `knots` with `steps` steps per segment, from the first knot to
// the last or, with `reverse`, from the last to the first. Fewer than two knots give no samples.
// Returns the total length.
float SampleBezierPath(const std::vector<ZQK_BezierKnot>& knots, int steps, bool reverse,
                       std::vector<ZQK_PathSample>& samples);

// A cubic spline through (t(i), y(i)): knot i holds the cubic on the interval that ends at x(i),
// s(t) = a + b u + c/2 u^2 + d/6 u^3 with u = t - x(i). The end conditions are the ones scene
// paths were drawn with: the first second derivative is 0 and the last one comes out of the
// forward sweep (not a natural spline at that end).
class ZQK_CubicSpline {
 public:
  struct Knot {
    double a = 0, b = 0, c = 0, d = 0, x = 0;
  };

  // Builds from `count` knots; the t values must increase. Fewer than 3 knots give a spline that
  // is linear between its knots.
  void Build(const double* t, const double* y, size_t count);
  // The spline at t; outside the knots the end cubics are extended. No knots: a quiet NaN.
  double Evaluate(double t) const;

  const std::vector<Knot>& Knots() const { return knots_; }

 private:
  std::vector<Knot> knots_;
};

// A plane curve through points, parameterised by a shared t: one spline for x, one for y.
class ZQK_Spline2D {
 public:
  void Build(std::vector<double> t, std::vector<double> x, std::vector<double> y);
  // Samples the curve from the first t to the last in 100 equal steps (101 points, or 100 when
  // the accumulated double sum passes the last t); z is 0. Appends to `points`.
  void Sample(std::vector<base::Vec3>& points) const;

 private:
  ZQK_CubicSpline xs_, ys_;
  std::vector<double> t_, x_, y_;
};

// The plain polyline of a path: with `smooth` and more than two points a 101-point spline curve
// through them (z dropped), otherwise the points themselves.
void BuildPlainPolyline(const std::vector<base::Vec3>& points, bool smooth,
                        std::vector<base::Vec3>& polyline);

// The point of a sample moved sideways by `side` (to the right of its direction in screen
// space): (x + direction.y * side, y - direction.x * side, 0).
inline base::Vec3 SidePoint(const ZQK_PathSample& s, float side) {
  return {s.position.x + s.direction.y * side, s.position.y - s.direction.x * side, 0.0f};
}

// The sample at `index` (clamped to the samples) moved sideways by `side`, and its direction.
// False, outputs untouched, for fewer than two samples.
bool PathPointAt(const std::vector<ZQK_PathSample>& samples, float side, int index,
                 base::Vec3& position, base::Vec3& direction);
