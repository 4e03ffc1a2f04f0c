#include "scene/paths/PathSampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using base::Vec3;

void SampleCubicBezier(std::vector<Vec3>& positions, std::vector<Vec3>& tangents, Vec3 p0,
                       Vec3 p1, Vec3 p2, Vec3 p3, int steps) {
  if (steps < 1) return;
  int first = 0;
  if (!positions.empty()) {
    const Vec3& last = positions.back();
    if (last.x == p0.x && last.y == p0.y && last.z == p0.z) first = 1;
  }
  const float inv = 1.0f / static_cast<float>(steps);
  for (int i = first; i <= steps; ++i) {
    const float s = static_cast<float>(i) * inv;
    const float r = 1.0f - s;
    positions.push_back(p0 * (r * r * r) + p1 * (3.0f * s * r * r) + p2 * (3.0f * s * s * r) +
                        p3 * (s * s * s));
    tangents.push_back((p1 - p0) * (3.0f * r * r) + (p2 - p1) * (6.0f * s * r) +
                       (p3 - p2) * (3.0f * s * s));
  }
}

float BuildPathSamples(const std::vector<Vec3>& positions, const std::vector<Vec3>& tangents,
                       std::vector<ZQK_PathSample>& samples) {
  samples.clear();
  samples.reserve(positions.size());
  float total = 0.0f;
  for (size_t k = 0; k < positions.size(); ++k) {
    ZQK_PathSample s;
    s.position = positions[k];
    s.direction = k < tangents.size() ? base::Vec3Normalize(tangents[k]) : Vec3{};
    if (k > 0) {
      ZQK_PathSample& prev = samples.back();
      prev.segmentLength = base::Vec3Length(positions[k] - positions[k - 1]);
      total += prev.segmentLength;
      prev.reach = total;
    }
    samples.push_back(s);
  }
  return total;
}

float SampleBezierPath(const std::vector<ZQK_BezierKnot>& knots, int steps, bool reverse,
                       std::vector<ZQK_PathSample>& samples) {
  std::vector<Vec3> positions, tangents;
  const size_t count = knots.size();
  if (count >= 2) {
    positions.reserve((count - 1) * static_cast<size_t>(steps > 0 ? steps + 1 : 0));
    tangents.reserve(positions.capacity());
    if (!reverse) {
      for (size_t j = 1; j < count; ++j) {
        const ZQK_BezierKnot& a = knots[j - 1];
        const ZQK_BezierKnot& b = knots[j];
        SampleCubicBezier(positions, tangents, a.position, a.position + a.outHandle,
                          b.position + b.inHandle, b.position, steps);
      }
    } else {
      for (size_t i = count - 1; i >= 1; --i) {
        const ZQK_BezierKnot& a = knots[i];
        const ZQK_BezierKnot& b = knots[i - 1];
        SampleCubicBezier(positions, tangents, a.position, a.position + a.inHandle,
                          b.position + b.outHandle, b.position, steps);
      }
    }
  }
  return BuildPathSamples(positions, tangents, samples);
}

void ZQK_CubicSpline::Build(const double* t, const double* y, size_t count) {
  knots_.assign(count, Knot{});
  if (count == 0) return;
  const size_t n = count;
  for (size_t i = 0; i < n; ++i) {
    knots_[i].a = y[i];
    knots_[i].x = t[i];
  }
  knots_[0].c = 0.0;
  if (n >= 3) {
    std::vector<double> alpha(n, 0.0), beta(n, 0.0);
    double f = 0, h1 = 0, c = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
      h1 = t[i] - t[i - 1];
      const double h2 = t[i + 1] - t[i];
      c = 2.0 * (h1 + h2);
      f = 6.0 * ((y[i + 1] - y[i]) / h2 - (y[i] - y[i - 1]) / h1);
      const double z = h1 * alpha[i - 1] + c;
      alpha[i] = -h2 / z;
      beta[i] = (f - h1 * beta[i - 1]) / z;
    }
    // The last second derivative continues the sweep with its final step's values.
    knots_[n - 1].c = (f - h1 * beta[n - 2]) / (h1 * alpha[n - 2] + c);
    for (size_t i = n - 2; i >= 1; --i) knots_[i].c = alpha[i] * knots_[i + 1].c + beta[i];
  } else {
    knots_[n - 1].c = 0.0;
  }
  for (size_t i = n - 1; i >= 1; --i) {
    const double h = t[i] - t[i - 1];
    knots_[i].d = (knots_[i].c - knots_[i - 1].c) / h;
    knots_[i].b = h * (2.0 * knots_[i].c + knots_[i - 1].c) / 6.0 + (y[i] - y[i - 1]) / h;
  }
}

double ZQK_CubicSpline::Evaluate(double t) const {
  const size_t n = knots_.size();
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  if (n == 1) return knots_[0].a;
  size_t k;
  if (t <= knots_[0].x) {
    k = 1;
  } else if (t >= knots_[n - 1].x) {
    k = n - 1;
  } else {
    size_t lo = 0, hi = n - 1;
    while (lo + 1 < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (t <= knots_[mid].x)
        hi = mid;
      else
        lo = mid;
    }
    k = hi;
  }
  const Knot& s = knots_[k];
  const double u = t - s.x;
  return s.a + (s.b + (s.c / 2.0 + s.d * u / 6.0) * u) * u;
}

void ZQK_Spline2D::Build(std::vector<double> t, std::vector<double> x, std::vector<double> y) {
  t_ = std::move(t);
  x_ = std::move(x);
  y_ = std::move(y);
  const size_t n = std::min(t_.size(), std::min(x_.size(), y_.size()));
  xs_.Build(t_.data(), x_.data(), n);
  ys_.Build(t_.data(), y_.data(), n);
}

void ZQK_Spline2D::Sample(std::vector<Vec3>& points) const {
  if (t_.empty()) return;
  const double first = t_.front(), last = t_.back();
  const double step = (last - first) / 100.0;
  if (!(step > 0.0)) {  // one knot, or t values that do not increase: the single point
    points.push_back({static_cast<float>(xs_.Evaluate(first)),
                      static_cast<float>(ys_.Evaluate(first)), 0.0f});
    return;
  }
  for (double t = first; t <= last; t += step)
    points.push_back(
        {static_cast<float>(xs_.Evaluate(t)), static_cast<float>(ys_.Evaluate(t)), 0.0f});
}

void BuildPlainPolyline(const std::vector<Vec3>& points, bool smooth, std::vector<Vec3>& polyline) {
  polyline.clear();
  if (smooth && points.size() > 2) {
    std::vector<double> t, x, y;
    t.reserve(points.size());
    x.reserve(points.size());
    y.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      t.push_back(static_cast<double>(i));
      x.push_back(points[i].x);
      y.push_back(points[i].y);
    }
    ZQK_Spline2D spline;
    spline.Build(std::move(t), std::move(x), std::move(y));
    spline.Sample(polyline);
    return;
  }
  polyline = points;
}

bool PathPointAt(const std::vector<ZQK_PathSample>& samples, float side, int index, Vec3& position,
                 Vec3& direction) {
  const int n = static_cast<int>(samples.size());
  if (n < 2) return false;
  if (index < 0) index = 0;
  if (index > n - 1) index = n - 1;
  position = SidePoint(samples[index], side);
  direction = samples[index].direction;
  return true;
}
