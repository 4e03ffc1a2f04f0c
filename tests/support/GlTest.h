// The GL test fixture: one headless context per test program (EGL surfaceless on Mesa), a
// fresh device per test with a small back buffer, read-back of surfaces as pictures, and a GL
// error check after every test. Tests skip (not fail) where no GL 3.3 context exists.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "tests/support/Image.h"

namespace test {

// The process's headless context (null when EGL has none); current on the calling thread.
std::shared_ptr<gfx::gl::GlContext> HeadlessContext();

// Reads a surface (a target, a texture level) as RGBA. 32-bit formats and A8 only.
Image ReadSurface(gfx::Surface& surface);

class GlTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // Creates the device again with another back buffer.
  void MakeDevice(uint32_t width, uint32_t height,
                  gfx::Format format = gfx::Format::A8R8G8B8, bool depth = true);

  gfx::Device& Dev() { return *device_; }
  Image ReadBackBuffer();

  std::shared_ptr<gfx::gl::GlContext> context_;
  std::unique_ptr<gfx::Device> device_;
  uint32_t width_ = 32, height_ = 32;
};

}  // namespace test
