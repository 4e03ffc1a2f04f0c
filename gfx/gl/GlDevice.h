// The OpenGL 3.3 core backend. Create the context first (headless or on a window), with its
// main context current on the calling (UI) thread; other threads that use the device get
// shared contexts of their own on first use.
//
// Targets are stored top row first, as the engine's surfaces are: every draw flips y in clip
// space (with the matching winding), and Present() copies the back buffer to the window with
// the flip that the window's bottom-up rows need.
#pragma once

#include <memory>

#include "gfx/Device.h"
#include "gfx/gl/GlContext.h"

namespace gfx::gl {

struct GlOptions {
  bool refuseResetWithDefaultPool = false;
  bool trace = false;
  bool useS3tc = true;  // false: DXT pictures are decoded on the CPU even where S3TC exists
};

// Null when the context lacks what the backend needs (logged).
std::unique_ptr<Device> CreateDevice(std::shared_ptr<GlContext> context,
                                     const PresentParams& params, const GlOptions& options = {});

}  // namespace gfx::gl
