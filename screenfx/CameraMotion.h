// The arithmetic of the 2D camera's motion, apart from its state: the half-cosine easing of a
// segment, the part of the picture a zoomed camera shows and the random targets of the
// scaled (panning) mode.
#pragma once

#include <cstdint>

namespace camera_motion {

// The zoom factor the camera works with: a factor that is 0, negative or not finite (a zoom
// percent of 0 in a file) counts as 1, so nothing divides by it.
float UsableZoom(float zoom);

// Eased fraction (1 - cos(pi * (now - start) / (end - start))) / 2 of a segment. A segment of
// no length (or a reversed or NaN one) is complete: 1, so the camera shows its target. The
// times are camera clock totals (double); the formula works on the float offsets into the
// segment.
float EaseFraction(double now, double segmentStart, double segmentEnd);

// The size of the part of a picture dimension a camera zoomed by `zoom` shows: size / zoom,
// truncated (a zoom below 1 shows more than the picture), at least 1 for a non-empty picture.
uint32_t ZoomedSize(uint32_t size, float zoom);

// The pan target of the scaled mode from two random numbers 0..32767: a centre that keeps at
// least half a zoomed view away from the picture's edges (for zooms of 1 and more).
float PanTargetX(int r1, float zoom, uint32_t pictureWidth);
float PanTargetY(int r2, float zoom, uint32_t pictureHeight);

}  // namespace camera_motion
