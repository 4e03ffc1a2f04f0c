// EGL context creation (see GlContext.h). Through libepoxy, EGL 1.5 entry points cannot be
// resolved before a context is current, so displays come from eglGetPlatformDisplayEXT and
// window surfaces from eglCreateWindowSurface.
#include "gfx/gl/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "gfx/Log.h"

namespace gfx::gl {
namespace {

const EGLint kContextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION_KHR, 3,
                                  EGL_CONTEXT_MINOR_VERSION_KHR, 3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                  EGL_NONE};

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
  Log("EGL: " + text);
}

}  // namespace

GlContext::~GlContext() {
  auto d = static_cast<EGLDisplay>(display_);
  if (!d) return;
  if (eglGetCurrentContext() == context_) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE,
                                                         EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(d, static_cast<EGLContext>(context_));
  if (surface_) eglDestroySurface(d, static_cast<EGLSurface>(surface_));
  // The display stays initialised: other users of the process may share it.
}

std::shared_ptr<GlContext> GlContext::CreateHeadless(std::string* error, bool forcePbuffer) {
  std::shared_ptr<GlContext> c(new GlContext());
  if (!c->Init(nullptr, 0, error, forcePbuffer)) return nullptr;
  return c;
}

std::shared_ptr<GlContext> GlContext::CreateForWindow(void* xDisplay, unsigned long window,
                                                      std::string* error) {
  std::shared_ptr<GlContext> c(new GlContext());
  if (!c->Init(xDisplay, window, error, false)) return nullptr;
  return c;
}

bool GlContext::Init(void* xDisplay, unsigned long window, std::string* error,
                     bool forcePbuffer) {
  forcePbuffer_ = forcePbuffer;
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  EGLDisplay d = EGL_NO_DISPLAY;
  window_ = xDisplay != nullptr;
  if (window_) {
    if (HasExtension(clientExt, "EGL_EXT_platform_base") &&
        HasExtension(clientExt, "EGL_KHR_platform_x11"))
      d = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, xDisplay, nullptr);
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(static_cast<EGLNativeDisplayType>(xDisplay));
  } else {
    if (!forcePbuffer && HasExtension(clientExt, "EGL_MESA_platform_surfaceless"))
      d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  }
  EGLint major = 0, minor = 0;
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
    SetError(error, "no EGL display");
    return false;
  }
  display_ = d;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    SetError(error, "EGL has no desktop OpenGL");
    return false;
  }
  const char* ext = eglQueryString(d, EGL_EXTENSIONS);
  surfaceless_ = !window_ && !forcePbuffer && HasExtension(ext, "EGL_KHR_surfaceless_context");
  const EGLint surfaceType = window_ ? EGL_WINDOW_BIT : (surfaceless_ ? 0 : EGL_PBUFFER_BIT);
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RED_SIZE, 8,
                                  EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                  EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig cfg = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(d, configAttribs, &cfg, 1, &count) || count == 0) {
    // Surfaceless displays may list configs without surface bits only through "no config".
    if (!surfaceless_ || !HasExtension(ext, "EGL_KHR_no_config_context")) {
      SetError(error, "no EGL config for OpenGL");
      return false;
    }
    cfg = EGL_NO_CONFIG_KHR;
  }
  config_ = cfg;
  EGLContext ctx = eglCreateContext(d, cfg, EGL_NO_CONTEXT, kContextAttribs);
  if (ctx == EGL_NO_CONTEXT) {
    SetError(error, "no OpenGL 3.3 core context");
    return false;
  }
  context_ = ctx;
  if (window_) {
    EGLSurface s = eglCreateWindowSurface(d, cfg, static_cast<EGLNativeWindowType>(window),
                                          nullptr);
    if (s == EGL_NO_SURFACE) {
      SetError(error, "no window surface");
      return false;
    }
    surface_ = s;
  } else if (!surfaceless_) {
    const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(d, cfg, pb);
    if (s == EGL_NO_SURFACE) {
      SetError(error, "no pbuffer surface");
      return false;
    }
    surface_ = s;
  }
  if (!MakeCurrent()) {
    SetError(error, "cannot make the context current");
    return false;
  }
  const GLubyte* r = glGetString(GL_RENDERER);
  const GLubyte* v = glGetString(GL_VERSION);
  renderer_ = std::string(r ? reinterpret_cast<const char*>(r) : "?") + " / " +
              (v ? reinterpret_cast<const char*>(v) : "?");
  return true;
}

bool GlContext::MakeCurrent() {
  auto s = static_cast<EGLSurface>(surface_ ? surface_ : EGL_NO_SURFACE);
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), s, s,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

void GlContext::DoneCurrent() {
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                 EGL_NO_CONTEXT);
}

bool GlContext::IsCurrent() const { return eglGetCurrentContext() == context_; }

bool GlContext::AnyCurrent() const {
  // Every context this class makes shares the main one's objects; the device only ever makes
  // its own contexts current on its threads.
  return eglGetCurrentContext() != EGL_NO_CONTEXT &&
         eglGetCurrentDisplay() == static_cast<EGLDisplay>(display_);
}

bool GlContext::SwapBuffers() {
  if (!surface_ || !window_) return true;
  return eglSwapBuffers(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_)) ==
         EGL_TRUE;
}

void GlContext::SetSwapInterval(int interval) {
  if (window_) eglSwapInterval(static_cast<EGLDisplay>(display_), interval);
}

void GlContext::WindowSize(uint32_t* width, uint32_t* height) const {
  EGLint w = 0, h = 0;
  if (window_ && surface_) {
    eglQuerySurface(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_),
                    EGL_WIDTH, &w);
    eglQuerySurface(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_),
                    EGL_HEIGHT, &h);
  }
  if (width) *width = static_cast<uint32_t>(w);
  if (height) *height = static_cast<uint32_t>(h);
}

struct SharedContext {
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

void* GlContext::CreateSharedAndMakeCurrent() {
  auto d = static_cast<EGLDisplay>(display_);
  std::lock_guard lock(mutex_);
  eglBindAPI(EGL_OPENGL_API);
  auto* sc = new SharedContext;
  sc->context = eglCreateContext(d, static_cast<EGLConfig>(config_),
                                 static_cast<EGLContext>(context_), kContextAttribs);
  if (sc->context == EGL_NO_CONTEXT) {
    delete sc;
    Log("EGL: no shared context for a worker thread");
    return nullptr;
  }
  // Window displays and the pbuffer fallback may not take a surfaceless context.
  const char* ext = eglQueryString(d, EGL_EXTENSIONS);
  if (forcePbuffer_ || !HasExtension(ext, "EGL_KHR_surfaceless_context")) {
    const EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    sc->surface = eglCreatePbufferSurface(d, static_cast<EGLConfig>(config_), pb);
  }
  if (!eglMakeCurrent(d, sc->surface, sc->surface, sc->context)) {
    eglDestroyContext(d, sc->context);
    if (sc->surface != EGL_NO_SURFACE) eglDestroySurface(d, sc->surface);
    delete sc;
    Log("EGL: cannot make a worker context current");
    return nullptr;
  }
  return sc;
}

void GlContext::ReleaseShared(void* handle) {
  auto* sc = static_cast<SharedContext*>(handle);
  if (!sc) return;
  auto d = static_cast<EGLDisplay>(display_);
  if (eglGetCurrentContext() == sc->context)
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(d, sc->context);
  if (sc->surface != EGL_NO_SURFACE) eglDestroySurface(d, sc->surface);
  delete sc;
}

}  // namespace gfx::gl
