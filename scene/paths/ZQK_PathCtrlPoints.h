// The base of every drawn path: a smoothing switch, the walker for objects that shuttle back
// and forth along the path, and the plain polyline the walker follows (the control points, or a
// smooth curve through them when smoothing is on and there are more than two points). The
// owner rebuilds the polyline after the points change or after loading.
#pragma once

#include <functional>
#include <vector>

#include "base/Math.h"
#include "scene/params/MediaParam.h"
#include "scene/paths/ZQK_PingPongWalker.h"

class DX_SmartPnt;

class ZQK_PathCtrlPoints : public MediaParam {
 public:
  using SegmentFunction = std::function<void(const base::Vec3&, const base::Vec3&)>;

  ZQK_PathCtrlPoints() { smoothing = 0; }
  // Copies the smoothing value, the walker and the polyline; no observers.
  ZQK_PathCtrlPoints(const ZQK_PathCtrlPoints& other)
      : MediaParam(), walker(other.walker), polyline(other.polyline) {
    smoothing = other.smoothing.value;
  }
  ZQK_PathCtrlPoints& operator=(const ZQK_PathCtrlPoints&) = delete;
  ~ZQK_PathCtrlPoints() override = default;

  virtual int GetCount() const = 0;
  // Erases the point at `index` (0 <= index < count), then notifies.
  virtual void RemovePoint(int index, MediaControl* source) = 0;
  // The point at `index`; null outside the points.
  virtual DX_SmartPnt* GetPoint(int index) = 0;
  // Appends a point of the path's kind made from `position` (position copied, attachment
  // shared), then notifies. Returns the new point.
  virtual DX_SmartPnt* AddPoint(const DX_SmartPnt& position, MediaControl* source) = 0;
  // The same as AddPoint, under the name the particle and sprite classes use.
  DX_SmartPnt* InsertPoint(const DX_SmartPnt& position, MediaControl* source) {
    return AddPoint(position, source);
  }
  // Rebuilds the samples from the points.
  virtual void RebuildSamples();
  // Calls `fn` for each pair of consecutive samples. An empty `fn` throws
  // std::bad_function_call when there is a pair.
  virtual void ForEachSegment(const SegmentFunction& fn);

  // The walker's step along the polyline (the owner first adds its step to
  // walker.distanceToGo).
  void PingPongAdvance(base::Vec3& position) { walker.Advance(polyline, position); }

  // The control points' positions, in order.
  virtual std::vector<base::Vec3> ControlPositions() const = 0;

  MediaParamT<int> smoothing;
  ZQK_PingPongWalker walker;
  std::vector<base::Vec3> polyline;
};
