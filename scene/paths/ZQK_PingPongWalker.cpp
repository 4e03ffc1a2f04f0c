#include "scene/paths/ZQK_PingPongWalker.h"

#include <cmath>

using base::Vec3;

void ZQK_PingPongWalker::Reset() {
  distanceToGo = 0;
  spare = 0;
  index = 0;
  forward = true;
  spareTriple[0] = spareTriple[1] = spareTriple[2] = 0;
  direction = Vec3{};
}

void ZQK_PingPongWalker::Advance(const std::vector<Vec3>& polyline, Vec3& position) {
  const int n = static_cast<int>(polyline.size());
  if (index < 0 || index >= n) Reset();
  if (n == 0) return;
  if (n == 1 || !std::isfinite(distanceToGo)) {
    distanceToGo = 0;
    position = polyline[index];
    return;
  }
  // After 2 (n - 1) segment steps the walker is back where it started, moving the same way,
  // having covered the round trip once: a longer distance is folded by that length.
  const int round_trip_steps = 2 * (n - 1);
  int steps = 0;
  float covered = 0;
  bool folded = false;
  for (;;) {
    // A walker left at an end moving outward (the polyline was rebuilt shorter, or the walker
    // was handed to another path) turns first instead of stepping off the samples.
    if (forward && index >= n - 1) forward = false;
    if (!forward && index <= 0) forward = true;
    const int next = forward ? index + 1 : index - 1;
    const Vec3 d = polyline[next] - polyline[index];
    const float len = base::Vec3Length(d);
    if (len > 0.0f) {
      direction = d * (1.0f / len);
      if (len > distanceToGo) {
        position = polyline[index] + direction * distanceToGo;
        return;
      }
    }
    index = next;
    if (next == 0 || next == n - 1) forward = !forward;
    distanceToGo -= len;
    covered += len;
    if (++steps == round_trip_steps) {
      if (covered == 0.0f || folded) {  // every sample at one point: stay there
        distanceToGo = 0;
        position = polyline[index];
        return;
      }
      distanceToGo = std::fmod(distanceToGo, covered);
      folded = true;
      steps = 0;
      covered = 0;
    }
  }
}
