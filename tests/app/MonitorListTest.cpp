// The monitor list's order and the rectangles derived from it, on layouts an X server cannot
// produce (negative coordinates) as well as ordinary ones.
#include <gtest/gtest.h>

#include "app/DesktopHost.h"

namespace {

using platform::Rect;

TEST(MonitorList, OrderedByLeftThenTopAndSelectedByIndex) {
  // Primary, a monitor to its left, one to its right that starts higher.
  const std::vector<Rect> monitors = {
      {0, 0, 1920, 1080}, {-1280, 0, 0, 1024}, {1920, -200, 3840, 880}};
  MonitorList all;
  ASSERT_EQ(SelectMonitors(monitors, all, -1), 3);
  EXPECT_EQ(all[0].rect, monitors[1]);
  EXPECT_EQ(all[1].rect, monitors[0]);
  EXPECT_EQ(all[2].rect, monitors[2]);
  EXPECT_EQ(all[0].handle, 1);

  MonitorList one;
  ASSERT_EQ(SelectMonitors(monitors, one, 0), 1);
  EXPECT_EQ(one[0].rect.left, -1280);
  EXPECT_EQ(SelectMonitors(monitors, one, 3), 0);
  EXPECT_TRUE(one.empty()) << "an index past the end leaves the list empty";
  EXPECT_EQ(SelectMonitors(monitors, one, -7), 3) << "any negative index means all";

  const Rect desk = BoundingRect(all);
  EXPECT_EQ(desk, (Rect{-1280, -200, 3840, 1080}));
  EXPECT_EQ(PlaceInDesktop(all[0].rect, desk),
            (Rect{0, 200, 1280, 1224}));
  EXPECT_EQ(BoundingRect(MonitorList{}), Rect{});
}

TEST(MonitorList, SameLeftEdgeOrderedByTop) {
  const std::vector<Rect> monitors = {{0, 1080, 1920, 2160}, {0, 0, 1920, 1080}};
  MonitorList all;
  SelectMonitors(monitors, all, -1);
  EXPECT_EQ(all[0].rect.top, 0);
  EXPECT_EQ(all[1].rect.top, 1080);
}

}  // namespace
