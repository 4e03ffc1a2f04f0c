// The device kit: creates the program's device on the host window (an EGL window surface on
// X11, presented once per vertical blank) or headless (GL without a window, or the recording
// null backend), and drives it through seven callbacks in the classic order:
//
//   creation:  acceptable -> changing -> created -> reset
//   each frame: frame move (absolute time) -> frame render -> present
//   a resize, a monitor change or the test hook: lost -> (device reset) -> reset
//   the end:   lost
//
// While paused the clock stands still and no frame is rendered. The kit owns the device and
// installs it as the resource device (scene/resources/ResourceDevice.h) for its lifetime.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gfx/Device.h"

namespace gfx::gl {
class GlContext;
}

namespace devicekit {

// What the device-changing callback may adjust before the device is made.
struct DeviceSettings {
  bool multithreaded = false;   // resources are created from loader threads too
  bool discardSwap = false;
  gfx::PresentParams params;     // params.presentInterval 1: wait for one vertical blank
};

using FrameMoveFn = std::function<void(double time, float elapsed, void* context)>;
using DeviceCreatedFn = std::function<bool(gfx::Device* device, const gfx::SurfaceDesc& back,
                                           void* context)>;
using FrameRenderFn =
    std::function<void(gfx::Device* device, double time, float elapsed, void* context)>;
using DeviceChangingFn = std::function<bool(DeviceSettings& settings, void* context)>;
using DeviceResetFn = std::function<bool(gfx::Device* device, const gfx::SurfaceDesc& back,
                                         void* context)>;
using DeviceLostFn = std::function<void(void* context)>;
using DeviceAcceptableFn = std::function<bool(const gfx::Caps& caps, const gfx::Device& device,
                                              bool windowed, void* context)>;

enum class Backend {
  kNull,      // the recording backend (tests)
  kHeadless,  // GL without a window: renders into the back buffer only
  kWindow     // GL on an X11 window
};

class DeviceKit {
 public:
  DeviceKit();
  ~DeviceKit();
  DeviceKit(const DeviceKit&) = delete;
  DeviceKit& operator=(const DeviceKit&) = delete;

  // The callbacks, each with its context pointer; registering again replaces the old one.
  void SetCallbackFrameMove(FrameMoveFn fn, void* context = nullptr);
  void SetCallbackDeviceCreated(DeviceCreatedFn fn, void* context = nullptr);
  void SetCallbackFrameRender(FrameRenderFn fn, void* context = nullptr);
  void SetCallbackDeviceChanging(DeviceChangingFn fn, void* context = nullptr);
  void SetCallbackDeviceReset(DeviceResetFn fn, void* context = nullptr);
  void SetCallbackDeviceLost(DeviceLostFn fn, void* context = nullptr);
  void SetCallbackDeviceAcceptable(DeviceAcceptableFn fn, void* context = nullptr);

  // Starts the clock. Always true (kept for the classic start-up sequence).
  bool Init();
  // The window the device presents to (Xlib Display* and XID). Needed for Backend::kWindow.
  bool SetWindow(void* xDisplay, unsigned long window);
  // Makes the device, running acceptable, changing, created and reset. False (and no device)
  // when the device is refused or cannot be made. A device that exists is kept: the call
  // returns true without running any callback.
  bool CreateDevice(Backend backend, uint32_t width, uint32_t height,
                    const gfx::NullOptions& nullOptions = {});
  // One frame: a pending loss is handled first (lost, reset, reset callback); then, unless
  // paused, frame move with the absolute time, frame render and present.
  void Render3DEnvironment();
  // pauseTime stops the clock (the time resumes where it stopped); pauseRendering stops
  // frames. Nested pauses are counted.
  void Pause(bool pauseTime, bool pauseRendering);
  bool IsRenderingPaused() const { return renderPause_ > 0; }
  bool IsTimePaused() const { return timePause_ > 0; }

  // The back buffer must change size (the host window was resized): lost and reset run at
  // the next frame.
  void OnResize(uint32_t width, uint32_t height);
  // The monitor layout changed: the device is lost and reset at the next frame.
  void OnMonitorChange();
  // Test hook: the device is lost now; the reset follows at the next frame.
  void ForceDeviceLost();

  // Runs the lost callback and destroys the device.
  void Shutdown();

  gfx::Device* GetDevice() const { return device_.get(); }
  bool HasDevice() const { return device_ != nullptr; }
  // The absolute time in seconds (paused time excluded).
  double GetTime() const;
  // Replaces the clock (tests): seconds since any fixed point.
  void SetClock(std::function<double()> clock);
  uint64_t FramesRendered() const { return framesRendered_; }
  std::shared_ptr<gfx::gl::GlContext> GlContext() const { return glContext_; }

 private:
  void HandleLoss();
  double Now() const;

  FrameMoveFn frameMove_;
  void* frameMoveCtx_ = nullptr;
  DeviceCreatedFn created_;
  void* createdCtx_ = nullptr;
  FrameRenderFn frameRender_;
  void* frameRenderCtx_ = nullptr;
  DeviceChangingFn changing_;
  void* changingCtx_ = nullptr;
  DeviceResetFn reset_;
  void* resetCtx_ = nullptr;
  DeviceLostFn lost_;
  void* lostCtx_ = nullptr;
  DeviceAcceptableFn acceptable_;
  void* acceptableCtx_ = nullptr;

  void* xDisplay_ = nullptr;
  unsigned long window_ = 0;
  std::shared_ptr<gfx::gl::GlContext> glContext_;
  std::unique_ptr<gfx::Device> device_;
  gfx::PresentParams params_;
  bool lossPending_ = false;
  bool insideReset_ = false;

  std::function<double()> clock_;
  double clockBase_ = 0.0;     // clock reading at Init
  double pausedTotal_ = 0.0;   // paused seconds so far
  double pausedAt_ = 0.0;      // clock reading when the time pause began
  double lastTime_ = -1.0;
  int timePause_ = 0, renderPause_ = 0;
  uint64_t framesRendered_ = 0;
};

// The device the program needs: GL 3.3 core (or the null backend) with signed two-channel
// textures (Format::V8U8, SNORM RG8) and bump-environment texture operations.
bool IsDeviceAcceptable(const gfx::Caps& caps, const gfx::Device& device);

}  // namespace devicekit
