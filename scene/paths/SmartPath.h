// An editable path: the control points (shared handles) and the undo recorder of their list.
// Copies share the points; removing a point from a copy leaves the source's list alone.
#pragma once

#include <algorithm>
#include <vector>

#include "base/VQ_SafePtr.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/paths/UndoVectorCtrl.h"
#include "scene/paths/ZQK_PathCtrlPoints.h"

template <class T>
class SmartPath : public ZQK_PathCtrlPoints {
 public:
  SmartPath() : undo(this) { AttachUndo(); }
  SmartPath(const SmartPath& other) : ZQK_PathCtrlPoints(other), points(other.points), undo(this) {
    AttachUndo();
  }
  SmartPath& operator=(const SmartPath&) = delete;
  // The undo recorder goes with the path; it is taken out of the observer list first.
  ~SmartPath() override {
    controls.erase(std::remove(controls.begin(), controls.end(), static_cast<MediaControl*>(&undo)),
                   controls.end());
  }

  int GetCount() const override { return static_cast<int>(points.size()); }

  DX_SmartPnt* GetPoint(int index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    return points[static_cast<size_t>(index)].Get();
  }

  void RemovePoint(int index, MediaControl* source) override {
    if (index < 0 || index >= GetCount()) return;
    points.erase(points.begin() + index);
    NotifyAll(source);
  }

  DX_SmartPnt* AddPoint(const DX_SmartPnt& position, MediaControl* source) override {
    T* point = new T(position);
    points.push_back(VQ_SafePtr<T>(point));
    NotifyAll(source);
    return point;
  }

  std::vector<base::Vec3> ControlPositions() const override {
    std::vector<base::Vec3> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(p ? p->value : base::Vec3{});
    return out;
  }

  std::vector<VQ_SafePtr<T>> points;
  UndoVectorCtrl<VQ_SafePtr<T>, SmartPath<T>> undo;

 private:
  void AttachUndo() {
    AppendControl(&undo);
    undo.OnChange(nullptr);
  }
};
