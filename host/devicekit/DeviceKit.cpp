#include "host/devicekit/DeviceKit.h"

#include <chrono>

#include "gfx/gl/GlContext.h"
#include "gfx/gl/GlDevice.h"
#include "scene/resources/ResourceDevice.h"

namespace devicekit {

namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool IsDeviceAcceptable(const gfx::Caps& caps, const gfx::Device& device) {
  if ((caps.textureOpCaps & gfx::kTexOpCapsBumpEnvMap) == 0) return false;
  return device.CheckDeviceFormat(0, gfx::ResourceType::Texture, gfx::Format::V8U8) ==
         gfx::Result::Ok;
}

DeviceKit::DeviceKit() : clock_(SteadySeconds) {}

DeviceKit::~DeviceKit() { Shutdown(); }

void DeviceKit::SetCallbackFrameMove(FrameMoveFn fn, void* context) {
  frameMove_ = std::move(fn);
  frameMoveCtx_ = context;
}
void DeviceKit::SetCallbackDeviceCreated(DeviceCreatedFn fn, void* context) {
  created_ = std::move(fn);
  createdCtx_ = context;
}
void DeviceKit::SetCallbackFrameRender(FrameRenderFn fn, void* context) {
  frameRender_ = std::move(fn);
  frameRenderCtx_ = context;
}
void DeviceKit::SetCallbackDeviceChanging(DeviceChangingFn fn, void* context) {
  changing_ = std::move(fn);
  changingCtx_ = context;
}
void DeviceKit::SetCallbackDeviceReset(DeviceResetFn fn, void* context) {
  reset_ = std::move(fn);
  resetCtx_ = context;
}
void DeviceKit::SetCallbackDeviceLost(DeviceLostFn fn, void* context) {
  lost_ = std::move(fn);
  lostCtx_ = context;
}
void DeviceKit::SetCallbackDeviceAcceptable(DeviceAcceptableFn fn, void* context) {
  acceptable_ = std::move(fn);
  acceptableCtx_ = context;
}

void DeviceKit::SetClock(std::function<double()> clock) {
  clock_ = std::move(clock);
  clockBase_ = clock_();
  pausedTotal_ = 0.0;
  pausedAt_ = clockBase_;
  lastTime_ = -1.0;
}

double DeviceKit::Now() const { return clock_(); }

bool DeviceKit::Init() {
  if (lastTime_ < 0.0 && framesRendered_ == 0) {
    clockBase_ = Now();
    pausedTotal_ = 0.0;
  }
  return true;
}

bool DeviceKit::SetWindow(void* xDisplay, unsigned long window) {
  xDisplay_ = xDisplay;
  window_ = window;
  return xDisplay != nullptr && window != 0;
}

double DeviceKit::GetTime() const {
  const double now = timePause_ > 0 ? pausedAt_ : Now();
  return now - clockBase_ - pausedTotal_;
}

bool DeviceKit::CreateDevice(Backend backend, uint32_t width, uint32_t height,
                             const gfx::NullOptions& nullOptions) {
  if (device_) return true;
  if (width == 0 || height == 0) return false;

  DeviceSettings settings;
  settings.params.backBufferWidth = width;
  settings.params.backBufferHeight = height;
  settings.params.backBufferFormat = gfx::Format::X8R8G8B8;
  settings.params.enableAutoDepthStencil = true;
  settings.params.autoDepthStencilFormat = gfx::Format::D24S8;

  std::unique_ptr<gfx::Device> device;
  std::shared_ptr<gfx::gl::GlContext> context;
  switch (backend) {
    case Backend::kNull:
      device = gfx::Device::CreateNull(settings.params, nullOptions);
      break;
    case Backend::kHeadless:
      context = gfx::gl::GlContext::CreateHeadless();
      break;
    case Backend::kWindow:
      if (xDisplay_ == nullptr || window_ == 0) return false;
      context = gfx::gl::GlContext::CreateForWindow(xDisplay_, window_);
      break;
  }
  if (backend != Backend::kNull) {
    if (!context || !context->MakeCurrent()) return false;
    // A probe device answers the acceptance question before the real one is made with the
    // settings the changing callback chose.
    device = gfx::gl::CreateDevice(context, settings.params);
    if (!device) return false;
  }

  const gfx::Caps caps = device->GetDeviceCaps();
  if (acceptable_ && !acceptable_(caps, *device, backend == Backend::kWindow, acceptableCtx_))
    return false;
  if (changing_ && !changing_(settings, changingCtx_)) return false;
  const gfx::PresentParams made = device->GetPresentParams();
  if (settings.params.presentInterval != made.presentInterval ||
      settings.params.backBufferWidth != made.backBufferWidth ||
      settings.params.backBufferHeight != made.backBufferHeight) {
    // The callback changed the back buffer: apply it with a reset before anyone holds
    // resources of the device.
    if (device->Reset(settings.params) != gfx::Result::Ok) return false;
  }

  params_ = settings.params;
  glContext_ = std::move(context);
  device_ = std::move(device);
  SetResourceDevice(device_.get());
  const gfx::SurfaceDesc back = device_->GetBackBufferDesc();
  if (created_ && !created_(device_.get(), back, createdCtx_)) {
    Shutdown();
    return false;
  }
  if (reset_ && !reset_(device_.get(), back, resetCtx_)) {
    Shutdown();
    return false;
  }
  lossPending_ = false;
  return true;
}

void DeviceKit::HandleLoss() {
  if (!device_) return;
  if (!lossPending_ && device_->TestCooperativeLevel() == gfx::Result::Ok) return;
  if (!insideReset_) {
    // The lost callback runs once per loss, before the first attempt to reset.
    if (lost_) lost_(lostCtx_);
    insideReset_ = true;
  }
  device_->MarkLost();
  if (device_->Reset(params_) != gfx::Result::Ok) return;  // tried again next frame
  insideReset_ = false;
  lossPending_ = false;
  if (reset_) reset_(device_.get(), device_->GetBackBufferDesc(), resetCtx_);
}

void DeviceKit::Render3DEnvironment() {
  if (!device_) return;
  if (glContext_ && !glContext_->IsCurrent()) glContext_->MakeCurrent();
  HandleLoss();
  if (insideReset_ || lossPending_) return;
  if (renderPause_ > 0) return;
  const double time = GetTime();
  const float elapsed = lastTime_ < 0.0 ? 0.0f : static_cast<float>(time - lastTime_);
  lastTime_ = time;
  if (frameMove_) frameMove_(time, elapsed, frameMoveCtx_);
  if (frameRender_) frameRender_(device_.get(), time, elapsed, frameRenderCtx_);
  device_->Present();  // swaps the window surface (waiting for the vertical blank)
  ++framesRendered_;
}

void DeviceKit::Pause(bool pauseTime, bool pauseRendering) {
  if (pauseTime) {
    if (timePause_++ == 0) pausedAt_ = Now();
  } else if (timePause_ > 0) {
    if (--timePause_ == 0) pausedTotal_ += Now() - pausedAt_;
  }
  if (pauseRendering) {
    ++renderPause_;
  } else if (renderPause_ > 0) {
    --renderPause_;
  }
}

void DeviceKit::OnResize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  if (width == params_.backBufferWidth && height == params_.backBufferHeight) return;
  params_.backBufferWidth = width;
  params_.backBufferHeight = height;
  lossPending_ = true;
}

void DeviceKit::OnMonitorChange() { lossPending_ = true; }

void DeviceKit::ForceDeviceLost() {
  if (device_) device_->MarkLost();
  lossPending_ = true;
}

void DeviceKit::Shutdown() {
  if (!device_) return;
  if (glContext_ && !glContext_->IsCurrent()) glContext_->MakeCurrent();
  if (lost_ && !insideReset_) lost_(lostCtx_);
  insideReset_ = false;
  lossPending_ = false;
  if (GetResourceDevice() == device_.get()) SetResourceDevice(nullptr);
  device_.reset();
  glContext_.reset();
}

}  // namespace devicekit
