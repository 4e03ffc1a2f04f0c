// The device on an X11 window: the back buffer reaches the window the right way up through
// Present. Needs an X display (the test scripts start Xvfb); skips without one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "tests/gfx/DrawHelpers.h"

// Xlib last: its macros (None, Bool, Status) clash with everything else.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace gfx;

TEST(GlWindow, PresentShowsTheBackBufferUpright) {
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);  // see tests/support/GlTest.cpp
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) GTEST_SKIP() << "no X display";
  const int screen = DefaultScreen(dpy);
  XSetWindowAttributes attrs{};
  attrs.event_mask = StructureNotifyMask | ExposureMask;
  const Window win = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, 32, 24, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWEventMask, &attrs);
  XMapWindow(dpy, win);
  for (XEvent e;;) {
    XNextEvent(dpy, &e);
    if (e.type == MapNotify) break;
  }
  {
    std::string error;
    auto context = gl::GlContext::CreateForWindow(dpy, win, &error);
    ASSERT_NE(context, nullptr) << error;
    uint32_t w = 0, h = 0;
    context->WindowSize(&w, &h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 24u);
    PresentParams p;
    p.backBufferWidth = 32;
    p.backBufferHeight = 24;
    p.presentInterval = 0;
    auto dev = gl::CreateDevice(context, p);
    ASSERT_NE(dev, nullptr);
    dev->SetRenderState(RenderState::Lighting, 0);
    dev->Clear(0, nullptr, kClearTarget, 0xFFFF0000, 1, 0);
    const RhwColorVertex top[4] = {{0, 0, 0, 1, 0xFF00FF00}, {32, 0, 0, 1, 0xFF00FF00},
                                   {0, 6, 0, 1, 0xFF00FF00}, {32, 6, 0, 1, 0xFF00FF00}};
    dev->SetFVF(0x44);
    dev->BeginScene();
    dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, top, sizeof top[0]);
    dev->EndScene();
    ASSERT_EQ(dev->Present(), Result::Ok);
    XSync(dpy, False);
    XImage* img = XGetImage(dpy, win, 0, 0, 32, 24, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    auto rgb = [&](int x, int y) { return XGetPixel(img, x, y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(10, 2), 0x00FF00u);   // top rows: green
    EXPECT_EQ(rgb(10, 20), 0xFF0000u);  // below: red
    XDestroyImage(img);
  }
  XDestroyWindow(dpy, win);
  XCloseDisplay(dpy);
}

}  // namespace
