#include "scene/paths/SplinePath.h"

using base::Vec3;

namespace {
bool Differs(const Vec3& a, const Vec3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
}  // namespace

DX_SmartPnt* SplinePath::AddPoint(const DX_SmartPnt& position, MediaControl* source) {
  auto* added = new DX_BSplinePnt(position);
  VQ_SafePtr<DX_BSplinePnt> handle(added);
  if (!points.empty() && points.back()) {
    DX_BSplinePnt& prev = *points.back();
    const Vec3 d = added->value - prev.value;
    added->inHandle = Vec3{d.x * -0.33f, d.y * -0.33f, d.z * -0.33f};
    if (Differs(prev.outHandle.value, -prev.inHandle.value)) {
      prev.outHandle.value = -prev.inHandle.value;
      prev.outHandle.NotifyAll(nullptr);
    }
    const Vec3 zero{};
    if (!Differs(prev.outHandle.value, zero) &&
        Differs(prev.outHandle.value, -added->inHandle.value)) {
      prev.outHandle.value = -added->inHandle.value;
      prev.outHandle.NotifyAll(nullptr);
    }
  }
  points.push_back(handle);
  NotifyAll(source);
  return added;
}

void SplinePath::RebuildSamples() { Sample(samples, kStepsPerSegment, false); }

void SplinePath::ForEachSegment(const SegmentFunction& fn) {
  for (size_t i = 1; i < samples.size(); ++i) fn(samples[i - 1].position, samples[i].position);
}

void SplinePath::Sample(std::vector<ZQK_PathSample>& out, int steps, bool reverse) {
  std::vector<ZQK_BezierKnot> knots;
  knots.reserve(points.size());
  for (const auto& p : points) {
    if (p)
      knots.push_back({p->value, p->outHandle.value, p->inHandle.value});
    else
      knots.push_back({});
  }
  totalLength = SampleBezierPath(knots, steps, reverse, out);
}
