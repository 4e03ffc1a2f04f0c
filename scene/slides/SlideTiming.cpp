// Slide timetable (see SlideTiming.h).
#include "scene/slides/SlideTiming.h"

#include <cmath>

bool SlideTimeIsUp(const SlideTimes& times, double elapsed) {
  return times.mode != 1 &&
         elapsed > static_cast<double>(times.fadeIn + times.showTime + times.fadeOut);
}

float SlideFadeAlpha(const SlideTimes& times, double elapsed) {
  float a = 0.0f;
  const double fadeOutStart = static_cast<double>(times.fadeIn + times.showTime);
  if (times.fadeIn > elapsed) {
    a = static_cast<float>(times.fadeIn - elapsed) / times.fadeIn;
  } else if (times.mode != 1 && elapsed > fadeOutStart) {
    a = static_cast<float>(elapsed - fadeOutStart) / times.fadeOut;
  }
  if (std::isnan(a)) return 0.0f;
  if (a < 0.0f) return 0.0f;
  if (a > 1.0f) return 1.0f;
  return a;
}
