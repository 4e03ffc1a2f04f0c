// Each thread draws through its own render context: a loader thread building one scene's
// context never sees or changes the context another thread has in its slot.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/render/ZQK_RenderContext.h"
#include "scene/params/GeometryParams.h"
#include "tests/render/RenderFixture.h"

namespace {

using render_test::NullDeviceTest;

TEST_F(NullDeviceTest, ContextsOfTwoThreadsStayApart) {
  MediaRectangle rect;
  rect.left = 0;
  rect.right = 10;
  rect.top = 0;
  rect.bottom = 10;
  std::atomic<int> failures{0};
  const auto worker = [&](float scale) {
    ZQK_RenderContext rc;
    ScopedRenderContext current(&rc);
    for (int i = 0; i < 200; ++i) {
      // scene (10, 10) lands on target pixel (10 * scale, 10 * scale)
      rc.SetViewRect({0, 0, 400 * scale, 300 * scale}, {0, 0, 400, 300}, 0);
      const float edge = 10 * scale;
      if (CurrentRenderContextSlot() != &rc) ++failures;
      if (!rect.Contains(edge, edge) || rect.Contains(edge + scale, edge + scale)) ++failures;
    }
  };
  EXPECT_EQ(CurrentRenderContextSlot(), nullptr);
  std::thread a(worker, 1.0f), b(worker, 3.0f);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(CurrentRenderContextSlot(), nullptr);  // neither thread touched this one's slot
}

}  // namespace
