// Camera motion arithmetic (see CameraMotion.h).
#include "screenfx/CameraMotion.h"

#include <cmath>

#include "base/Random.h"

namespace camera_motion {

namespace {
constexpr float kPi = 3.1415927f;
}

float UsableZoom(float zoom) {
  return (std::isfinite(zoom) && zoom > 0.0f) ? zoom : 1.0f;
}

float EaseFraction(double now, double segmentStart, double segmentEnd) {
  const auto span = static_cast<float>(segmentEnd - segmentStart);
  if (!(span > 0.0f) || !std::isfinite(span)) return 1.0f;
  const auto into = static_cast<float>(now - segmentStart);
  return (1.0f - std::cos(into * kPi / span)) / 2.0f;
}

uint32_t ZoomedSize(uint32_t size, float zoom) {
  if (size == 0) return 0;
  const float shown = static_cast<float>(size) / UsableZoom(zoom);
  if (!(shown >= 1.0f)) return 1;
  if (shown >= 4294967040.0f) return 4294967040u;  // the largest float below 2^32
  return static_cast<uint32_t>(shown);
}

float PanTargetX(int r1, float zoom, uint32_t pictureWidth) {
  const float z = UsableZoom(zoom);
  const float r = 2.0f * static_cast<float>(r1) / static_cast<float>(base::kRandMax) - 1.0f;
  return ((1.0f - z) * r / z + 1.0f) * static_cast<float>(pictureWidth) * 0.5f;
}

float PanTargetY(int r2, float zoom, uint32_t pictureHeight) {
  const float z = UsableZoom(zoom);
  const float r = 2.0f * static_cast<float>(r2) / static_cast<float>(base::kRandMax) - 1.0f;
  return (r * (1.0f - z) / z + 1.0f) * static_cast<float>(pictureHeight) * 0.5f;
}

}  // namespace camera_motion
