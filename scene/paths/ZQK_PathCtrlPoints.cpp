#include "scene/paths/ZQK_PathCtrlPoints.h"

#include "scene/paths/PathSampling.h"

void ZQK_PathCtrlPoints::RebuildSamples() {
  BuildPlainPolyline(ControlPositions(), smoothing.value != 0, polyline);
}

void ZQK_PathCtrlPoints::ForEachSegment(const SegmentFunction& fn) {
  for (size_t i = 1; i < polyline.size(); ++i) fn(polyline[i - 1], polyline[i]);
}
