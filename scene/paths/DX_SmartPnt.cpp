#include "scene/paths/DX_SmartPnt.h"

using base::Vec3;

namespace {

Vec3 ReadVec3(VQ_Archive& ar) {
  Vec3 v;
  ar->Read(v.x);
  ar->Read(v.y);
  ar->Read(v.z);
  return v;
}

void WriteVec3(VQ_Archive& ar, const Vec3& v) {
  ar->Write(v.x);
  ar->Write(v.y);
  ar->Write(v.z);
}

// Smallest encodings of one point record, for checking list counts.
constexpr size_t kSmartPntBytes = 12;
constexpr size_t kBSplinePntBytes = 4 + 36;
constexpr size_t kCamPathPntBytes = 4 + 16;

}  // namespace

DX_SmartPnt::DX_SmartPnt(const Vec3& position)
    : MediaParamT<Vec3>(position), attachment(nullptr) {}

DX_SmartPnt& DX_SmartPnt::operator=(const DX_SmartPnt& other) {
  if (this == &other) return *this;
  Assign(other.value);
  attachment = other.attachment;
  return *this;
}

bool DX_BSplinePnt::Write(VQ_Archive& ar) const {
  const int32_t version = 1;
  ar->Write(version);
  WriteVec3(ar, value);
  WriteVec3(ar, outHandle.value);
  WriteVec3(ar, inHandle.value);
  return true;
}

bool DX_CamPathPnt::Write(VQ_Archive& ar) const {
  const int32_t version = 1;
  ar->Write(version);
  WriteVec3(ar, value);
  ar->Write(duration.value);
  ar->Write(zoom.value);
  return true;
}

VQ_Archive& ReadSmartPnt(VQ_Archive& ar, DX_SmartPnt& point) {
  DX_SmartPnt read(ReadVec3(ar));
  point = read;
  return ar;
}

VQ_Archive& ReadBSplinePnt(VQ_Archive& ar, DX_BSplinePnt& point) {
  int32_t version = 0;
  ar->Read(version);  // not kept
  const Vec3 position = ReadVec3(ar);
  const Vec3 out = ReadVec3(ar);
  const Vec3 in = ReadVec3(ar);
  point.Assign(position);
  point.outHandle.value = out;
  point.inHandle.value = in;
  return ar;
}

VQ_Archive& ReadCamPathPnt(VQ_Archive& ar, DX_CamPathPnt& point) {
  int32_t version = 0;
  ar->Read(version);
  point.Assign(ReadVec3(ar));
  ar->Read(point.duration.value);
  if (version > 0) ar->Read(point.zoom.value);
  return ar;
}

VQ_Archive& ReadSmartPntVector(VQ_Archive& ar, std::vector<VQ_SafePtr<DX_SmartPnt>>& points) {
  const uint32_t n = ar->ReadCount(kSmartPntBytes, "point count");
  for (uint32_t i = 0; i < n; ++i) {
    VQ_SafePtr<DX_SmartPnt> point(new DX_SmartPnt());
    ReadSmartPnt(ar, *point);
    points.push_back(point);
  }
  return ar;
}

VQ_Archive& WriteSmartPntVector(VQ_Archive& ar,
                                const std::vector<VQ_SafePtr<DX_SmartPnt>>& points) {
  ar->Write(static_cast<int32_t>(points.size()));
  for (const auto& point : points) WriteVec3(ar, point ? point->value : Vec3{});
  return ar;
}

VQ_Archive& ReadBSplinePntVector(VQ_Archive& ar,
                                 std::vector<VQ_SafePtr<DX_BSplinePnt>>& points) {
  const uint32_t n = ar->ReadCount(kBSplinePntBytes, "Bezier point count");
  for (uint32_t i = 0; i < n; ++i) {
    VQ_SafePtr<DX_BSplinePnt> point(new DX_BSplinePnt());
    ReadBSplinePnt(ar, *point);
    points.push_back(point);
  }
  return ar;
}

VQ_Archive& WriteBSplinePntVector(VQ_Archive& ar,
                                  const std::vector<VQ_SafePtr<DX_BSplinePnt>>& points) {
  ar->Write(static_cast<int32_t>(points.size()));
  for (const auto& point : points) {
    if (point)
      point->Write(ar);
    else
      DX_BSplinePnt().Write(ar);
  }
  return ar;
}

VQ_Archive& ReadCamPathPntVector(VQ_Archive& ar,
                                 std::vector<VQ_SafePtr<DX_CamPathPnt>>& points) {
  const uint32_t n = ar->ReadCount(kCamPathPntBytes, "camera point count");
  for (uint32_t i = 0; i < n; ++i) {
    VQ_SafePtr<DX_CamPathPnt> point(new DX_CamPathPnt());
    ReadCamPathPnt(ar, *point);
    points.push_back(point);
  }
  return ar;
}

VQ_Archive& WriteCamPathPntVector(VQ_Archive& ar,
                                  const std::vector<VQ_SafePtr<DX_CamPathPnt>>& points) {
  ar->Write(static_cast<int32_t>(points.size()));
  for (const auto& point : points) {
    if (point)
      point->Write(ar);
    else
      DX_CamPathPnt().Write(ar);
  }
  return ar;
}
