// OpenGL 3.3 core contexts from EGL: headless (surfaceless on Mesa, a small pbuffer where the
// display has no surfaceless contexts) or on an X11 window. The context created here is the
// UI thread's; other threads get contexts that share its objects (CreateShared), made current
// without a surface. EGL types stay out of this header.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace gfx::gl {

class GlContext {
 public:
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // No window: renders into device targets only. Null with *error set when EGL has no GL 3.3.
  // forcePbuffer: skip the surfaceless platform and render with a pbuffer current (what
  // displays without surfaceless contexts get).
  static std::shared_ptr<GlContext> CreateHeadless(std::string* error = nullptr,
                                                   bool forcePbuffer = false);
  // On an X11 window (xDisplay is the Xlib Display*, window the XID); the window's visual
  // should match NativeVisualId().
  static std::shared_ptr<GlContext> CreateForWindow(void* xDisplay, unsigned long window,
                                                    std::string* error = nullptr);

  // Makes the main context current on the calling thread (the UI thread).
  bool MakeCurrent();
  void DoneCurrent();
  // Whether the calling thread's current context is the main one.
  bool IsCurrent() const;
  bool HasWindow() const { return surface_ != nullptr && window_; }
  bool SwapBuffers();
  void SetSwapInterval(int interval);
  // Size of the window surface in pixels (0 without a window).
  void WindowSize(uint32_t* width, uint32_t* height) const;
  std::string Renderer() const { return renderer_; }

  // A context sharing the main one's objects, current on the calling thread until
  // ReleaseShared; returns an opaque handle (null on failure).
  void* CreateSharedAndMakeCurrent();
  void ReleaseShared(void* handle);
  // Whether a context of this share group is current on the calling thread.
  bool AnyCurrent() const;

 private:
  GlContext() = default;
  bool Init(void* xDisplay, unsigned long window, std::string* error, bool forcePbuffer);

  void* display_ = nullptr;
  void* config_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;  // window surface, or the pbuffer of the fallback
  bool window_ = false;
  bool surfaceless_ = true;
  bool forcePbuffer_ = false;
  std::string renderer_;
  mutable std::mutex mutex_;
};

}  // namespace gfx::gl
