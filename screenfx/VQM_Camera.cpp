// The 2D camera (see VQM_Camera.h).
#include "screenfx/VQM_Camera.h"

#include <cmath>

#include "base/Random.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/CameraMotion.h"

namespace {

// Stores a scaled parameter's value and tells its observers, so `result` follows even when
// only the scale changed.
template <class P>
void SetScaled(P& param, unsigned value) {
  param.value = value;
  param.NotifyAll(nullptr);
}

}  // namespace

VQM_Camera::VQM_Camera() : imageLink(6, kLibraryFileName) {
  mode.SetValue(kOff);
  zoom.scale = 0.01f;
  zoom.offset = 0.0f;
  SetScaled(zoom, 120);
  speed.scale = 0.02f;
  speed.offset = 0.0f;
  SetScaled(speed, 50);
  onFlag.value = 0;
}

VQM_Camera& VQM_Camera::operator=(const VQM_Camera& other) {
  if (this == &other) return *this;
  mode.SetValue(other.mode.value);
  zoom = other.zoom;
  speed = other.speed;
  onFlag.SetValue(other.onFlag.value);
  imageLink = other.imageLink;
  imageLink.NotifyAll(nullptr);
  pathViewWidth.SetValue(other.pathViewWidth.value);
  pathViewHeight.SetValue(other.pathViewHeight.value);
  path.points = other.path.points;
  path.NotifyAll(nullptr);
  start = other.start;
  target = other.target;
  startZoom = other.startZoom;
  targetZoom = other.targetZoom;
  segmentStart = other.segmentStart;
  segmentEnd = other.segmentEnd;
  pictureWidth = other.pictureWidth;
  pictureHeight = other.pictureHeight;
  pathCursor = other.pathCursor;
  forward = other.forward;
  return *this;
}

bool VQM_Camera::Read(VQ_Archive& ar, int32_t version) {
  int32_t value = 0;
  ar->Read(value);
  if (version >= 3) {
    mode.value = value;
    ar->Read(pathViewWidth.value);
    ar->Read(pathViewHeight.value);
    ReadCamPathPntVector(ar, path.points);
  } else {
    mode.value = value != 0 ? kScaled : kOff;
  }
  uint32_t percent = 0;
  ar->Read(percent);
  SetScaled(zoom, percent);
  ar->Read(percent);
  SetScaled(speed, percent);
  if (version >= 2) ReadFileLink(ar, imageLink);
  return true;
}

bool VQM_Camera::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQM_Camera", kRecordVersion);
  ar->Write(int32_t{mode.value});
  ar->Write(uint32_t{pathViewWidth.value});
  ar->Write(uint32_t{pathViewHeight.value});
  WriteCamPathPntVector(ar, path.points);
  ar->Write(uint32_t{zoom.value});
  ar->Write(uint32_t{speed.value});
  WriteImageLink(ar, imageLink);
  return true;
}

void VQM_Camera::SetView(const VQ_TexQuad& targetQuad, const VQ_TextureInfo& picture, int viewMode,
                         bool keepSize) {
  pictureWidth = picture.width;
  pictureHeight = picture.height;
  VQ_TextureInfo shown = picture;
  if (onFlag.value != 0 && viewMode != 3) {
    if (mode.value == kScaled) {
      shown.width = camera_motion::ZoomedSize(picture.width, zoom.result);
      shown.height = camera_motion::ZoomedSize(picture.height, zoom.result);
    } else if (mode.value == kPath) {
      shown.width = pathViewWidth.value;
      shown.height = pathViewHeight.value;
    }
  }
  if (ZQK_RenderContext* context = CurrentRenderContextSlot())
    context->SetImageView(targetQuad, picture, shown, viewMode, keepSize);
}

void VQM_Camera::SetPathViewSize(unsigned w, unsigned h) {
  pathViewWidth.SetValue(static_cast<unsigned>(0.8 * w));
  pathViewHeight.SetValue(static_cast<unsigned>(0.8 * h));
}

const DX_CamPathPnt* VQM_Camera::PointAt(size_t index) const {
  if (index >= path.points.size()) return nullptr;
  return path.points[index].Get();
}

void VQM_Camera::Reset() {
  startZoom = targetZoom = 1.0f;
  segmentStart = segmentEnd = 0.0;
  start = target = base::Vec3{static_cast<float>(pictureWidth / 2),
                              static_cast<float>(pictureHeight / 2), 0.0f};
  pathCursor = 0;
  if (mode.value == kPath) {
    if (const DX_CamPathPnt* first = PointAt(0)) {
      start = target = first->Position();
      startZoom = targetZoom = static_cast<float>(first->zoom.value) * 0.01f;
    }
  }
  forward = true;
}

void VQM_Camera::Update(double slideTime) {
  speed.AdvanceClock(slideTime);
  const double now = speed.total;
  float factor = 1.0f;
  bool enable = false;
  base::Vec3 centre{static_cast<float>(pictureWidth) * 0.5f,
                    static_cast<float>(pictureHeight) * 0.5f, 0.0f};
  if (mode.value != kOff && onFlag.value == 1) {
    enable = true;
    if (now >= segmentEnd) NextSegment(now);
    const float e = camera_motion::EaseFraction(now, segmentStart, segmentEnd);
    centre = base::Vec3{start.x + (target.x - start.x) * e, start.y + (target.y - start.y) * e,
                        start.z + (target.z - start.z) * e};
    if (mode.value == kPath && path.points.size() >= 2)
      factor = startZoom + (targetZoom - startZoom) * e;
  }
  centre_ = centre;
  zoom_ = factor;
  if (ZQK_RenderContext* context = CurrentRenderContextSlot()) {
    const float c[3] = {centre.x, centre.y, centre.z};
    context->SetZoom(pictureWidth, pictureHeight, c, factor, enable);
  }
}

void VQM_Camera::NextSegment(double now) {
  start = target;
  startZoom = targetZoom;
  segmentStart = now;
  if (mode.value == kScaled) {
    if (base::Rand() % 2 == 0) {
      segmentEnd = now + 0.5;  // a pause: the target stays
      return;
    }
    const float z = zoom.result;
    const int r1 = base::Rand();
    const int r2 = base::Rand();
    const int r3 = base::Rand();
    target.x = camera_motion::PanTargetX(r1, z, pictureWidth);
    target.y = camera_motion::PanTargetY(r2, z, pictureHeight);
    segmentEnd = 2.0f * static_cast<float>(r3) / static_cast<float>(base::kRandMax) + 5.0f + now;
    return;
  }
  if (mode.value != kPath) return;
  const size_t count = path.points.size();
  if (count < 2 || pathCursor >= count) return;
  if (forward) {
    segmentEnd = PointAt(pathCursor)->duration.value + now;
    ++pathCursor;
  } else {
    --pathCursor;
    segmentEnd = PointAt(pathCursor)->duration.value + now;
  }
  if (pathCursor >= count) {
    forward = false;
    pathCursor = count - 2;
    segmentEnd = PointAt(pathCursor)->duration.value + segmentStart;
  }
  if (pathCursor == 0) forward = true;
  const DX_CamPathPnt* point = PointAt(pathCursor);
  target = point->Position();
  targetZoom = static_cast<float>(point->zoom.value) * 0.01f;
}
