// Slide timetable (see SlideTiming.h).
#include "scene/slides/SlideTiming.h"

#include <cmath>

bool SlideTimeIsUp(const SlideTimes& times, float elapsed) {
  return times.mode != 1 && elapsed > times.fadeIn + times.showTime + times.fadeOut;
}

float SlideFadeAlpha(const SlideTimes& times, float elapsed) {
  float a = 0.0f;
  if (times.fadeIn > elapsed) {
    a = (times.fadeIn - elapsed) / times.fadeIn;
  } else if (times.mode != 1 && elapsed > times.fadeIn + times.showTime) {
    a = (elapsed - (times.fadeIn + times.showTime)) / times.fadeOut;
  }
  if (std::isnan(a)) return 0.0f;
  if (a < 0.0f) return 0.0f;
  if (a > 1.0f) return 1.0f;
  return a;
}
