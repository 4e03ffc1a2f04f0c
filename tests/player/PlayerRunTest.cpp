// glimvane -f on a private X server: the demo scene plays in the host window at the bottom of
// the stack, so a normal window stays on top of it. The screen, reduced to block averages (the
// camera moves slowly), is compared with a golden picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "tests/platform/desktop/XServer.h"
#include "tests/support/Image.h"

// Xlib after gtest: its macros (None, Bool) would break gtest's templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

constexpr int kBlock = 30;  // 1920 x 1080 -> 64 x 36 block averages

test::Image ScreenBlocks(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes a{};
  XGetWindowAttributes(display, root, &a);
  XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(a.width),
                           static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  test::Image out;
  if (shot == nullptr) return out;
  out.width = static_cast<uint32_t>(a.width / kBlock);
  out.height = static_cast<uint32_t>(a.height / kBlock);
  out.rgba.assign(size_t{out.width} * out.height * 4, 255);
  for (uint32_t by = 0; by < out.height; ++by) {
    for (uint32_t bx = 0; bx < out.width; ++bx) {
      unsigned long sum[3] = {0, 0, 0};
      for (int y = 0; y < kBlock; ++y) {
        for (int x = 0; x < kBlock; ++x) {
          const unsigned long p = XGetPixel(shot, static_cast<int>(bx) * kBlock + x,
                                            static_cast<int>(by) * kBlock + y);
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
        }
      }
      const unsigned long n = kBlock * kBlock;
      out.Set(bx, by, test::Rgba{static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                                 static_cast<uint8_t>(sum[2] / n), 255});
    }
  }
  XDestroyImage(shot);
  return out;
}

TEST(PlayerRun, DemoScenePlaysBehindANormalWindow) {
  testing_x11::XServer server;
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  testing_x11::TempDir home;
  std::filesystem::create_directories(home.File("config/Tessavo"));

  // A normal white window in the middle of the screen, mapped first.
  const int screen = DefaultScreen(display);
  const Window normal = XCreateSimpleWindow(display, DefaultRootWindow(display), 640, 360, 640,
                                            360, 0, 0, WhitePixel(display, screen));
  XMapRaised(display, normal);
  XSync(display, False);

  testing_x11::Process glimvane(
      {GLIMVANE_BINARY_DIR "/app/glimvane", "-f", GLIMVANE_SOURCE_DIR "/resources/scenes/demo.zeq"},
      server.Env({{"XDG_CONFIG_HOME", home.File("config")},
                  {"XDG_RUNTIME_DIR", home.Path()},
                  {"HOME", home.Path()},
                  {"LSAN_OPTIONS",
                   "suppressions=" GLIMVANE_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0"}}));
  ASSERT_TRUE(glimvane.Started());
  // The scene is adopted once read; give it time to show and settle.
  const bool shown = testing_x11::WaitFor(
      [&] {
        const test::Image blocks = ScreenBlocks(display);
        return !blocks.rgba.empty() && blocks.At(2, 2).g > 40;  // the green picture
      },
      30s);
  EXPECT_TRUE(shown) << "the demo scene never showed";
  std::this_thread::sleep_for(2s);
  const test::Image blocks = ScreenBlocks(display);
  EXPECT_TRUE(glimvane.Running());
  EXPECT_EQ(glimvane.Stop(), 0);
  XDestroyWindow(display, normal);
  XCloseDisplay(display);

  ASSERT_FALSE(blocks.rgba.empty());
  // The normal window stays on top: its blocks are white.
  EXPECT_EQ(blocks.At(32, 18), (test::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(test::CheckGolden(blocks, "player_demo_blocks.png", 60, 6.0), "");
}

}  // namespace
