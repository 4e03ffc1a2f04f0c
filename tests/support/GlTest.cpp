// GL test fixture (see GlTest.h).
#include "tests/support/GlTest.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <mutex>

namespace test {

std::shared_ptr<gfx::gl::GlContext> HeadlessContext() {
  static std::shared_ptr<gfx::gl::GlContext> context = [] {
    // Mesa's shader cache writes from a thread whose dynamic TLS LeakSanitizer trips over at
    // exit; tests compile their few programs afresh instead.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    std::string error;
    auto c = gfx::gl::GlContext::CreateHeadless(&error);
    return c;
  }();
  if (context && !context->IsCurrent()) context->MakeCurrent();
  return context;
}

Image ReadSurface(gfx::Surface& surface) {
  Image img;
  const gfx::SurfaceDesc d = surface.Desc();
  gfx::LockedRect lr;
  if (gfx::Failed(surface.LockRect(&lr, nullptr, gfx::kLockReadOnly))) return img;
  img.width = d.width;
  img.height = d.height;
  img.rgba.resize(static_cast<size_t>(d.width) * d.height * 4);
  for (uint32_t y = 0; y < d.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
    for (uint32_t x = 0; x < d.width; ++x) {
      if (d.format == gfx::Format::A8) {
        img.Set(x, y, {0, 0, 0, row[x]});
      } else {
        const uint8_t* p = row + x * 4;
        img.Set(x, y, {p[2], p[1], p[0], d.format == gfx::Format::X8R8G8B8 ? uint8_t(255) : p[3]});
      }
    }
  }
  surface.UnlockRect();
  return img;
}

void GlTest::SetUp() {
  context_ = HeadlessContext();
  if (!context_) GTEST_SKIP() << "no headless OpenGL 3.3 context";
  while (glGetError() != GL_NO_ERROR) {
  }
  MakeDevice(width_, height_);
}

void GlTest::MakeDevice(uint32_t width, uint32_t height, gfx::Format format, bool depth) {
  device_.reset();
  width_ = width;
  height_ = height;
  gfx::PresentParams p;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  p.backBufferFormat = format;
  p.enableAutoDepthStencil = depth;
  device_ = gfx::gl::CreateDevice(context_, p);
  ASSERT_NE(device_, nullptr);
}

void GlTest::TearDown() {
  if (!context_) return;
  device_.reset();
  const GLenum e = glGetError();
  EXPECT_EQ(e, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << e;
}

Image GlTest::ReadBackBuffer() {
  gfx::Ptr<gfx::Surface> bb = device_->GetBackBuffer();
  return ReadSurface(*bb);
}

}  // namespace test
