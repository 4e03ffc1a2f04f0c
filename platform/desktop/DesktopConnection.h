// Our own connection to the X server, kept apart from Qt's: monitors, the host window behind
// the desktop, finding other instances and the messages they send each other, and the few
// window-manager requests of the exit path. Xlib is used only in the .cpp files; callers see
// plain ids and rectangles. One connection per process, used on the UI thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/Geometry.h"
#include "platform/desktop/InputEvent.h"

namespace platform {

// Messages one instance sends another's host window. The numbers are the ones the program's
// message table uses.
enum class HostMessage : uint32_t {
  kDestroy = 2,            // close down (posted)
  kSuspend = 1026,         // stop rendering and hide (a preview of the same monitor starts)
  kResume = 1027,          // start again; the sender waits for the reply
  kSettingsChanged = 1028  // the settings file changed
};

struct HostEvent {
  HostMessage message = HostMessage::kDestroy;
  WindowId target = 0;    // the host window it was sent to
  WindowId reply_to = 0;  // where the reply goes; 0 when none is awaited
  uint32_t serial = 0;
};

// Receives what Dispatch() takes from the connection.
class HostEventSink {
 public:
  virtual ~HostEventSink() = default;
  virtual void OnHostMessage(const HostEvent& event) = 0;
  // A host window needs a repaint (the last Expose of a series).
  virtual void OnExpose(WindowId /*window*/) {}
  // The root window changed size or the monitor layout changed.
  virtual void OnDesktopChanged() {}
  // Pointer, key or focus event of an interactive host window (HostWindow::SetInteractive).
  virtual void OnInput(const InputEvent& /*event*/) {}
};

class HostWindow;

struct HostWindowSpec {
  std::string class_name;  // WM_CLASS (both halves), title and selection name
  Rect rect;               // root coordinates
};

class DesktopConnection {
 public:
  // Opens the display named by $DISPLAY (or `display`). Null, with the reason in `error`,
  // when there is no X server.
  static std::unique_ptr<DesktopConnection> Open(const char* display = nullptr,
                                                 std::string* error = nullptr);
  ~DesktopConnection();
  DesktopConnection(const DesktopConnection&) = delete;
  DesktopConnection& operator=(const DesktopConnection&) = delete;

  // The Xlib Display* for the device kit (EGL on our host window); a void* to keep Xlib out.
  void* NativeDisplay() const;
  // The connection's file descriptor, for the event loop's socket notifier.
  int Fd() const;
  void Flush();

  WindowId Root() const;
  Rect RootRect() const;
  // Active XRandR monitors in the server's order; the root rectangle when XRandR reports none.
  std::vector<Rect> Monitors() const;
  bool HasWindowManager() const;

  // The host window that owns the selection of `class_name`, or 0. Owning the selection is
  // how a host window is found: a window manager reparents top-level windows, so a search of
  // the root's children would miss them.
  WindowId FindHost(const std::string& class_name) const;
  // Sends `message` to a host window without waiting. False when the window is gone.
  bool Post(WindowId target, HostMessage message);
  // Sends `message` and waits up to `timeout` for the receiver's reply. False on timeout or
  // when the window is gone.
  bool SendAndWait(WindowId target, HostMessage message, std::chrono::milliseconds timeout);
  // Answers an event that awaits a reply (reply_to != 0); does nothing otherwise.
  void Reply(const HostEvent& event);

  // Another program's desktop window (EWMH desktop type, mapped), skipping windows whose
  // WM_CLASS starts with `own_class_prefix`; 0 when there is none.
  WindowId FindForeignDesktopWindow(std::string_view own_class_prefix) const;
  bool IsWindow(WindowId window) const;
  // Mapped and every ancestor mapped (false when gone).
  bool IsWindowViewable(WindowId window) const;
  // The window's WM_CLASS class and instance names, "" when it has none or is gone.
  std::string WindowClass(WindowId window) const;
  std::string WindowInstanceName(WindowId window) const;
  // The window's _NET_WM_PID, 0 when not set.
  int WindowPid(WindowId window) const;
  // The window's rectangle in root coordinates (all zero when it is gone).
  Rect WindowRect(WindowId window) const;
  // Activates (raises, de-iconifies, focuses) the top-level window whose WM_CLASS name or
  // class equals `wm_class`, through the window manager where there is one. False when no
  // such window exists.
  bool ActivateWindowOfClass(const std::string& wm_class);
  // Repaints the root window's background over `rect` (the static wallpaper shows again).
  void RepaintRoot(const Rect& rect);

  // Creates the host window: an unmapped desktop-type window on `params.rect` that lets input
  // through and owns the selection of its class name. Null when the server refused it.
  std::unique_ptr<HostWindow> CreateHostWindow(const HostWindowSpec& params);

  // Takes every event already received or readable without blocking and hands it to `sink`.
  // Call it when the descriptor is readable and after each buffer swap.
  void Dispatch(HostEventSink& sink);

  struct Impl;

 private:
  explicit DesktopConnection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend class HostWindow;
};

// A host window. Destroying it destroys the X window, which also gives up its selection.
class HostWindow {
 public:
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  WindowId Id() const { return window_; }
  const std::string& ClassName() const { return class_name_; }
  Rect Placement() const { return rect_; }
  bool IsShown() const { return shown_; }

  void Place(const Rect& rect);
  // Maps the window and puts it at the bottom of the stack, or just above `above` when that
  // is not 0 (another program's desktop window that would otherwise cover it).
  void Show();
  void Hide();
  // From now on the window goes just above `above` (0: at the bottom). A window to stay
  // above makes the connection watch the stacking of the root's children, for KeepAbove.
  void SetStackAbove(WindowId above);
  WindowId StackAbove() const { return stack_above_; }
  // When the window is shown and stacked above another program's desktop window, and the
  // stacking changed since the last call: if that window now lies above ours, or a window
  // other than an instance's own (WM_CLASS starting with `own_class_prefix`) lies between the
  // two, ours goes just above it again (never to the top). True when it was restacked. Cheap
  // while nothing moved: the stacking is read only after the server reported a change.
  bool KeepAbove(std::string_view own_class_prefix);
  // On: the window takes pointer, key and focus events (full input shape, input hint on; a
  // press gives it the keyboard focus). Off: the empty input shape, so clicks reach whatever
  // lies below, as at creation.
  void SetInteractive(bool on);
  bool IsInteractive() const { return interactive_; }

 private:
  friend class DesktopConnection;
  HostWindow(DesktopConnection::Impl& connection, WindowId window, std::string class_name,
             Rect rect);
  void Restack();

  DesktopConnection::Impl& connection_;
  WindowId window_;
  std::string class_name_;
  Rect rect_;
  bool shown_ = false;
  bool interactive_ = false;
  WindowId stack_above_ = 0;
};

}  // namespace platform
