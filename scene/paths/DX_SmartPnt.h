// Control points of drawn paths. A point is an observable position (with its own undo) plus a
// shared attachment block: copies of a point share the block, and the object attached to it, if
// any, is deleted when the last holder lets go. Paths hold points through shared handles, so a
// point can sit in a path, in a copy of the path and in an undo history at once.
//
//   DX_SmartPnt    a plain point (the particle-path and line objects)
//   DX_BSplinePnt  a Bezier point with the offsets of its two control points
//   DX_CamPathPnt  a camera stop with its duration and zoom
//
// Records: a plain point is x, y, z; a Bezier point is an int32 version (1), x, y, z, the out
// handle and the in handle; a camera point is an int32 version (1), x, y, z, the duration and,
// from version 1, the zoom percent. A point list is an int32 count and that many records.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "base/VQ_SafePtr.h"
#include "scene/io/VQ_IOF_Virtual.h"
#include "scene/params/MediaParam.h"

class DX_SmartPnt;
class DX_BSplinePnt;

// Something a point's owner hangs on it; deleted with the point's last copy.
class DX_PointAttachment {
 public:
  virtual ~DX_PointAttachment() = default;
};

class DX_PointVisitor {
 public:
  virtual ~DX_PointVisitor() = default;
  virtual void VisitBSpline(DX_BSplinePnt& point) = 0;
  virtual void VisitPoint(DX_SmartPnt& point) = 0;
};

class DX_SmartPnt : public MediaParamT<base::Vec3> {
 public:
  explicit DX_SmartPnt(const base::Vec3& position = {});
  DX_SmartPnt(const DX_SmartPnt& other) = default;
  // Takes the other's position (only the own undo recorder is told) and shares its attachment.
  DX_SmartPnt& operator=(const DX_SmartPnt& other);
  ~DX_SmartPnt() override = default;

  virtual void Accept(DX_PointVisitor& visitor) { visitor.VisitPoint(*this); }

  const base::Vec3& Position() const { return value; }

  VQ_SafePtr<DX_PointAttachment> attachment;
};

class DX_BSplinePnt : public DX_SmartPnt {
 public:
  DX_BSplinePnt() = default;
  // The position (by value) and the attachment of `point`; handles at (0, 0, 0).
  explicit DX_BSplinePnt(const DX_SmartPnt& point) : DX_SmartPnt(point) {}
  DX_BSplinePnt(const DX_BSplinePnt&) = default;
  DX_BSplinePnt& operator=(const DX_BSplinePnt&) = delete;

  void Accept(DX_PointVisitor& visitor) override { visitor.VisitBSpline(*this); }

  bool Write(VQ_Archive& ar) const;

  MediaParamT<base::Vec3> outHandle;  // toward the next point's segment control point
  MediaParamT<base::Vec3> inHandle;   // from the previous point's segment control point
};

class DX_CamPathPnt : public DX_SmartPnt {
 public:
  DX_CamPathPnt() { duration = 5.0f; zoom = 100u; }
  explicit DX_CamPathPnt(const DX_SmartPnt& point) : DX_SmartPnt(point) {
    duration = 5.0f;
    zoom = 100u;
  }
  DX_CamPathPnt(const DX_CamPathPnt&) = default;
  DX_CamPathPnt& operator=(const DX_CamPathPnt&) = delete;

  bool Write(VQ_Archive& ar) const;

  MediaParamT<float> duration;     // seconds
  MediaParamT<unsigned int> zoom;  // percent
};

// A plain point: three floats, read into a temporary point that is then assigned (so the point
// gets a fresh attachment).
VQ_Archive& ReadSmartPnt(VQ_Archive& ar, DX_SmartPnt& point);
VQ_Archive& ReadBSplinePnt(VQ_Archive& ar, DX_BSplinePnt& point);
VQ_Archive& ReadCamPathPnt(VQ_Archive& ar, DX_CamPathPnt& point);

// Point lists: each point read into a new point in a new handle and appended.
VQ_Archive& ReadSmartPntVector(VQ_Archive& ar, std::vector<VQ_SafePtr<DX_SmartPnt>>& points);
VQ_Archive& WriteSmartPntVector(VQ_Archive& ar,
                                const std::vector<VQ_SafePtr<DX_SmartPnt>>& points);
VQ_Archive& ReadBSplinePntVector(VQ_Archive& ar,
                                 std::vector<VQ_SafePtr<DX_BSplinePnt>>& points);
VQ_Archive& WriteBSplinePntVector(VQ_Archive& ar,
                                  const std::vector<VQ_SafePtr<DX_BSplinePnt>>& points);
VQ_Archive& ReadCamPathPntVector(VQ_Archive& ar,
                                 std::vector<VQ_SafePtr<DX_CamPathPnt>>& points);
VQ_Archive& WriteCamPathPntVector(VQ_Archive& ar,
                                  const std::vector<VQ_SafePtr<DX_CamPathPnt>>& points);
