// The camera's motion arithmetic: easing (with segments of no length), the zoomed view size
// (with zoom 0) and the pan targets of the scaled mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "screenfx/CameraMotion.h"

namespace {

using namespace camera_motion;

TEST(CameraMotion, EasesWithAHalfCosine) {
  struct Case { float now, start, end, e; };
  const Case cases[] = {
      {0.0f, 0.0f, 4.0f, 0.0f},   {1.0f, 0.0f, 4.0f, 0.14644661f}, {2.0f, 0.0f, 4.0f, 0.5f},
      {4.0f, 0.0f, 4.0f, 1.0f},   {12.0f, 10.0f, 14.0f, 0.5f},
      // A segment of no length (a path point of duration 0, a path of one point at time 0):
      // complete, not 0/0.
      {0.0f, 0.0f, 0.0f, 1.0f},   {3.0f, 3.0f, 3.0f, 1.0f},    {5.0f, 6.0f, 4.0f, 1.0f},
      {1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f},
  };
  for (const Case& c : cases) {
    const float e = EaseFraction(c.now, c.start, c.end);
    EXPECT_FALSE(std::isnan(e));
    EXPECT_NEAR(e, c.e, 1e-5f) << c.now << " in " << c.start << ".." << c.end;
  }
}

TEST(CameraMotion, ZoomedViewSize) {
  struct Case { uint32_t size; float zoom; uint32_t shown; };
  const Case cases[] = {
      {1200, 1.2f, 999},  // 1200 / 1.2f is 999.99994 in float, truncated
      {1000, 1.2f, 833}, {800, 1.0f, 800}, {800, 0.5f, 1600},
      {800, 0.0f, 800},  // zoom percent 0: no zoom instead of a division by 0
      {800, -1.0f, 800}, {800, std::numeric_limits<float>::infinity(), 800},
      {800, 1e9f, 1},    {0, 1.2f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomedSize(c.size, c.zoom), c.shown) << c.zoom;
}

TEST(CameraMotion, PanTargetsKeepHalfAZoomedViewFromTheEdges) {
  // z = 1.2 on a 1200 x 600 picture: half a view is 500 x 250, so centres lie in
  // 500..700 and 250..350.
  EXPECT_NEAR(PanTargetX(0, 1.2f, 1200), 700.0f, 0.01f);
  EXPECT_NEAR(PanTargetX(32767, 1.2f, 1200), 500.0f, 0.01f);
  EXPECT_NEAR(PanTargetY(0, 1.2f, 600), 350.0f, 0.01f);
  EXPECT_NEAR(PanTargetY(32767, 1.2f, 600), 250.0f, 0.01f);
  // Zoom 0 pans nowhere (the centre), instead of dividing by zero.
  EXPECT_FLOAT_EQ(PanTargetX(123, 0.0f, 1200), 600.0f);
  EXPECT_FLOAT_EQ(PanTargetY(9999, 0.0f, 600), 300.0f);
}

}  // namespace
