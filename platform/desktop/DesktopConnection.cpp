// Xlib side of the desktop connection and the host window. Everything X11 lives here; the
// header exposes ids and rectangles only.
#include "platform/desktop/DesktopConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <xkbcommon/xkbcommon.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

// Xlib reports protocol errors through one process-wide handler. Ours records them for the
// call being checked (a window another instance owned can vanish at any moment) and never
// ends the process, which Xlib's default handler would do.
std::atomic<int> g_last_error{0};
std::once_flag g_handler_once;

int RecordError(Display*, XErrorEvent* event) {
  g_last_error.store(event->error_code);
  return 0;
}

// Runs requests and reports whether the server answered any of them with an error.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    g_last_error.store(0);
  }
  bool Failed() {
    XSync(display_, False);
    return g_last_error.exchange(0) != 0;
  }

 private:
  Display* display_;
};

constexpr const char* kSelectionPrefix = "_GLIMVANE_HOST_";
constexpr long kHostEventMask = ExposureMask | StructureNotifyMask;
constexpr long kInputEventMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                 KeyPressMask | KeyReleaseMask | FocusChangeMask;
constexpr long kNetWmStateAdd = 1;

// What pointer and key events share (XButtonEvent, XMotionEvent, XKeyEvent).
template <class XInput>
InputEvent Input(InputEvent::Kind kind, const XInput& e) {
  InputEvent input;
  input.kind = kind;
  input.window = static_cast<WindowId>(e.window);
  input.x = e.x;
  input.y = e.y;
  input.rootX = e.x_root;
  input.rootY = e.y_root;
  input.state = e.state;
  input.time = static_cast<uint32_t>(e.time);
  return input;
}
constexpr long kSourcePager = 2;

}  // namespace

struct DesktopConnection::Impl {
  Display* display = nullptr;
  int screen = 0;
  Window root = 0;
  bool has_randr = false;
  int randr_event_base = 0;
  uint32_t next_serial = 1;
  long root_mask = 0;
  Atom stacking_atom = 0;  // _NET_CLIENT_LIST_STACKING
  // The order of the root's children may have changed since a host window last looked.
  bool stacking_changed = true;

  void SelectRootInput(long mask) {
    if ((root_mask & mask) == mask) return;
    root_mask |= mask;
    XSelectInput(display, root, root_mask);
  }

  // The root's client windows from bottom to top: the window manager's stacking list, else
  // the root's children (without a window manager they are the clients themselves).
  std::vector<Window> StackingOrder() const {
    std::vector<Window> order;
    if (HasWindowManager()) {
      for (unsigned long w : Property(root, stacking_atom, XA_WINDOW)) {
        order.push_back(static_cast<Window>(w));
      }
      return order;
    }
    return Children(root);
  }

  // The children of `parent`, bottom to top (none when it is gone).
  std::vector<Window> Children(Window parent) const {
    std::vector<Window> list;
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    ErrorTrap trap(display);
    const Status ok = XQueryTree(display, parent, &root_return, &parent_return, &children, &n);
    if (!trap.Failed() && ok != 0 && children != nullptr) list.assign(children, children + n);
    if (children != nullptr) XFree(children);
    return list;
  }

  Atom A(const char* name) const { return XInternAtom(display, name, False); }
  Atom SelectionAtom(const std::string& class_name) const {
    return A((kSelectionPrefix + class_name).c_str());
  }

  // A property of 32-bit items as a vector (empty when missing).
  std::vector<unsigned long> Property(Window window, Atom property, Atom type) const {
    std::vector<unsigned long> values;
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(display);
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type,
                                          &actual_type, &actual_format, &count, &after, &data);
    if (!trap.Failed() && status == Success && data != nullptr && actual_format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
  }

  // WM_CLASS as {instance name, class}; both empty when the window has none or is gone.
  std::pair<std::string, std::string> ClassHint(Window window) const {
    XClassHint hint{};
    ErrorTrap trap(display);
    const Status ok = XGetClassHint(display, window, &hint);
    const bool failed = trap.Failed();
    std::pair<std::string, std::string> halves;
    if (ok != 0 && !failed) {
      if (hint.res_name != nullptr) halves.first = hint.res_name;
      if (hint.res_class != nullptr) halves.second = hint.res_class;
    }
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return halves;
  }

  bool ClassMatches(Window window, std::string_view wanted, bool prefix) const {
    const auto [name, klass] = ClassHint(window);
    for (const std::string& half : {name, klass}) {
      if (half.empty()) continue;
      const std::string_view text(half);
      if (prefix ? text.substr(0, wanted.size()) == wanted : text == wanted) return true;
    }
    return false;
  }

  // Top-level client windows: the window manager's client list first, then the root's
  // children and their children (frames keep clients one level down; a window manager without
  // a list, or windows it does not manage).
  std::vector<Window> ClientWindows() const {
    std::vector<Window> clients;
    for (unsigned long w : Property(root, A("_NET_CLIENT_LIST"), XA_WINDOW)) {
      clients.push_back(static_cast<Window>(w));
    }
    const size_t managed = clients.size();
    auto add = [&](Window w) {
      if (std::find(clients.begin(), clients.begin() + static_cast<long>(managed), w) ==
          clients.begin() + static_cast<long>(managed)) {
        clients.push_back(w);
      }
    };
    for (Window top : Children(root)) {
      add(top);
      for (Window inner : Children(top)) add(inner);
    }
    return clients;
  }

  bool Viewable(Window window) const {
    XWindowAttributes attributes{};
    ErrorTrap trap(display);
    const Status ok = XGetWindowAttributes(display, window, &attributes);
    return !trap.Failed() && ok != 0 && attributes.map_state == IsViewable;
  }

  bool SendClientMessage(Window target, Atom type, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    ErrorTrap trap(display);
    const Status ok = XSendEvent(display, target, False, NoEventMask, &event);
    return !trap.Failed() && ok != 0;
  }

  bool SendToRoot(Window window, Atom type, const long (&data)[5]) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    ErrorTrap trap(display);
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return !trap.Failed();
  }

  // What a window manager reads when it takes the window on (and may drop when the window is
  // withdrawn, so it is set again before each map).
  void SetInitialState(Window window) const {
    const Atom states[4] = {A("_NET_WM_STATE_BELOW"), A("_NET_WM_STATE_STICKY"),
                            A("_NET_WM_STATE_SKIP_TASKBAR"), A("_NET_WM_STATE_SKIP_PAGER")};
    XChangeProperty(display, window, A("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 4);
    const long all_desktops = 0xFFFFFFFF;
    XChangeProperty(display, window, A("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all_desktops), 1);
  }

  bool HasWindowManager() const {
    const auto check = Property(root, A("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.empty() || check[0] == 0) return false;
    // A stale property of a window manager that exited names a window that is gone.
    const auto self = Property(static_cast<Window>(check[0]), A("_NET_SUPPORTING_WM_CHECK"),
                               XA_WINDOW);
    return !self.empty() && self[0] == check[0];
  }
};

DesktopConnection::DesktopConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DesktopConnection::~DesktopConnection() {
  if (impl_ && impl_->display != nullptr) XCloseDisplay(impl_->display);
}

std::unique_ptr<DesktopConnection> DesktopConnection::Open(const char* display_name,
                                                           std::string* error) {
  XInitThreads();  // the device kit's loader context shares this display
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) {
    if (error != nullptr) {
      const char* name = display_name != nullptr ? display_name : XDisplayName(nullptr);
      *error = std::string("cannot open X display \"") + (name ? name : "") + "\"";
    }
    return nullptr;
  }
  std::call_once(g_handler_once, [] { XSetErrorHandler(RecordError); });
  auto impl = std::make_unique<Impl>();
  impl->display = display;
  impl->screen = DefaultScreen(display);
  impl->root = RootWindow(display, impl->screen);
  int error_base = 0;
  impl->has_randr = XRRQueryExtension(display, &impl->randr_event_base, &error_base) != 0;
  // Monitor changes: Xvfb only sends the root's ConfigureNotify for them, real servers send
  // RandR notifications as well.
  impl->stacking_atom = impl->A("_NET_CLIENT_LIST_STACKING");
  impl->SelectRootInput(StructureNotifyMask);
  if (impl->has_randr) XRRSelectInput(display, impl->root, RRScreenChangeNotifyMask);
  return std::unique_ptr<DesktopConnection>(new DesktopConnection(std::move(impl)));
}

void* DesktopConnection::NativeDisplay() const { return impl_->display; }
int DesktopConnection::Fd() const { return ConnectionNumber(impl_->display); }
void DesktopConnection::Flush() { XFlush(impl_->display); }

WindowId DesktopConnection::Root() const { return static_cast<WindowId>(impl_->root); }

Rect DesktopConnection::RootRect() const {
  return Rect{0, 0, DisplayWidth(impl_->display, impl_->screen),
              DisplayHeight(impl_->display, impl_->screen)};
}

std::vector<Rect> DesktopConnection::Monitors() const {
  std::vector<Rect> monitors;
  if (impl_->has_randr) {
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(impl_->display, impl_->root, True, &count);
    for (int i = 0; info != nullptr && i < count; ++i) {
      monitors.push_back(Rect{info[i].x, info[i].y, info[i].x + info[i].width,
                              info[i].y + info[i].height});
    }
    if (info != nullptr) XRRFreeMonitors(info);
  }
  if (monitors.empty()) monitors.push_back(RootRect());
  return monitors;
}

bool DesktopConnection::HasWindowManager() const { return impl_->HasWindowManager(); }

WindowId DesktopConnection::FindHost(const std::string& class_name) const {
  return static_cast<WindowId>(XGetSelectionOwner(impl_->display,
                                                  impl_->SelectionAtom(class_name)));
}

bool DesktopConnection::Post(WindowId target, HostMessage message) {
  if (target == 0) return false;
  const long data[5] = {static_cast<long>(message), 0, static_cast<long>(impl_->next_serial++),
                        0, 0};
  const bool ok = impl_->SendClientMessage(target, impl_->A("_GLIMVANE_HOST_MESSAGE"), data);
  XFlush(impl_->display);
  return ok;
}

bool DesktopConnection::SendAndWait(WindowId target, HostMessage message,
                                    std::chrono::milliseconds timeout) {
  if (target == 0) return false;
  Display* display = impl_->display;
  // The reply comes to a window of our own: the host window may already be gone.
  const Window reply_window = XCreateWindow(display, impl_->root, -1, -1, 1, 1, 0, 0, InputOnly,
                                            CopyFromParent, 0, nullptr);
  const Atom reply_type = impl_->A("_GLIMVANE_HOST_REPLY");
  const uint32_t serial = impl_->next_serial++;
  const long data[5] = {static_cast<long>(message), static_cast<long>(reply_window),
                        static_cast<long>(serial), 0, 0};
  bool answered = false;
  if (impl_->SendClientMessage(target, impl_->A("_GLIMVANE_HOST_MESSAGE"), data)) {
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!answered) {
      XEvent event;
      while (!answered && XCheckTypedWindowEvent(display, reply_window, ClientMessage, &event)) {
        answered = event.xclient.message_type == reply_type &&
                   static_cast<uint32_t>(event.xclient.data.l[1]) == serial;
      }
      if (answered) break;
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) break;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      if (XEventsQueued(display, QueuedAfterFlush) == 0) {
        pollfd pfd{ConnectionNumber(display), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left.count()));
        XEventsQueued(display, QueuedAfterReading);
      }
    }
  }
  XDestroyWindow(display, reply_window);
  XFlush(display);
  return answered;
}

void DesktopConnection::Reply(const HostEvent& event) {
  if (event.reply_to == 0) return;
  const long data[5] = {static_cast<long>(event.message), static_cast<long>(event.serial), 0, 0,
                        0};
  impl_->SendClientMessage(event.reply_to, impl_->A("_GLIMVANE_HOST_REPLY"), data);
  XFlush(impl_->display);
}

WindowId DesktopConnection::FindForeignDesktopWindow(std::string_view own_class_prefix) const {
  const Atom type_atom = impl_->A("_NET_WM_WINDOW_TYPE");
  const Atom desktop_type = impl_->A("_NET_WM_WINDOW_TYPE_DESKTOP");
  for (Window window : impl_->ClientWindows()) {
    const auto types = impl_->Property(window, type_atom, XA_ATOM);
    if (std::find(types.begin(), types.end(), desktop_type) == types.end()) continue;
    if (impl_->ClassMatches(window, own_class_prefix, /*prefix=*/true)) continue;
    if (!impl_->Viewable(window)) continue;
    return static_cast<WindowId>(window);
  }
  return 0;
}

bool DesktopConnection::IsWindow(WindowId window) const {
  if (window == 0) return false;
  XWindowAttributes attributes{};
  ErrorTrap trap(impl_->display);
  const Status ok = XGetWindowAttributes(impl_->display, window, &attributes);
  return !trap.Failed() && ok != 0;
}

bool DesktopConnection::IsWindowViewable(WindowId window) const {
  return window != 0 && impl_->Viewable(window);
}

std::string DesktopConnection::WindowClass(WindowId window) const {
  return window == 0 ? std::string() : impl_->ClassHint(window).second;
}

std::string DesktopConnection::WindowInstanceName(WindowId window) const {
  return window == 0 ? std::string() : impl_->ClassHint(window).first;
}

int DesktopConnection::WindowPid(WindowId window) const {
  if (window == 0) return 0;
  const auto pid = impl_->Property(window, impl_->A("_NET_WM_PID"), XA_CARDINAL);
  return pid.empty() ? 0 : static_cast<int>(pid[0]);
}

Rect DesktopConnection::WindowRect(WindowId window) const {
  XWindowAttributes attributes{};
  ErrorTrap trap(impl_->display);
  if (XGetWindowAttributes(impl_->display, window, &attributes) == 0 || trap.Failed()) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(impl_->display, window, impl_->root, 0, 0, &x, &y, &child);
  if (trap.Failed()) return {};
  return Rect{x, y, x + attributes.width, y + attributes.height};
}

bool DesktopConnection::ActivateWindowOfClass(const std::string& wm_class) {
  for (Window window : impl_->ClientWindows()) {
    if (!impl_->ClassMatches(window, wm_class, /*prefix=*/false)) continue;
    if (impl_->HasWindowManager()) {
      const long data[5] = {kSourcePager, CurrentTime, 0, 0, 0};
      impl_->SendToRoot(window, impl_->A("_NET_ACTIVE_WINDOW"), data);
    } else {
      ErrorTrap trap(impl_->display);
      XMapRaised(impl_->display, window);
      trap.Failed();
    }
    XFlush(impl_->display);
    return true;
  }
  return false;
}

void DesktopConnection::RepaintRoot(const Rect& rect) {
  if (rect.IsEmpty()) return;
  XClearArea(impl_->display, impl_->root, rect.left, rect.top,
             static_cast<unsigned>(rect.Width()), static_cast<unsigned>(rect.Height()), True);
  XFlush(impl_->display);
}

std::unique_ptr<HostWindow> DesktopConnection::CreateHostWindow(const HostWindowSpec& params) {
  Impl& c = *impl_;
  Display* display = c.display;
  if (params.rect.IsEmpty()) return nullptr;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, c.screen);
  attributes.event_mask = kHostEventMask;
  ErrorTrap trap(display);
  const Window window = XCreateWindow(
      display, c.root, params.rect.left, params.rect.top, static_cast<unsigned>(params.rect.Width()),
      static_cast<unsigned>(params.rect.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWEventMask, &attributes);
  if (trap.Failed() || window == 0) return nullptr;

  // Name, class and title.
  std::vector<char> name(params.class_name.begin(), params.class_name.end());
  name.push_back('\0');
  XClassHint class_hint{name.data(), name.data()};
  XSetClassHint(display, window, &class_hint);
  XStoreName(display, window, params.class_name.c_str());
  XChangeProperty(display, window, c.A("_NET_WM_NAME"), c.A("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(params.class_name.data()),
                  static_cast<int>(params.class_name.size()));
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, c.A("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  // A desktop window: below everything, on every workspace, in no task list.
  const Atom type = c.A("_NET_WM_WINDOW_TYPE_DESKTOP");
  XChangeProperty(display, window, c.A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  c.SetInitialState(window);

  // The position is the user's: without USPosition a window manager may centre the window.
  XSizeHints size_hints{};
  size_hints.flags = USPosition | PPosition | USSize | PSize;
  size_hints.x = params.rect.left;
  size_hints.y = params.rect.top;
  size_hints.width = params.rect.Width();
  size_hints.height = params.rect.Height();
  XSetWMNormalHints(display, window, &size_hints);
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = False;
  wm_hints.initial_state = NormalState;
  XSetWMHints(display, window, &wm_hints);

  // An empty input region: clicks go to whatever lies below (the root, the desktop's menu).
  XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

  // Owning the selection named after the class is how other instances find us.
  XSetSelectionOwner(display, c.SelectionAtom(params.class_name), window, CurrentTime);
  if (trap.Failed() ||
      XGetSelectionOwner(display, c.SelectionAtom(params.class_name)) != window) {
    XDestroyWindow(display, window);
    XFlush(display);
    return nullptr;
  }
  XFlush(display);
  return std::unique_ptr<HostWindow>(
      new HostWindow(c, static_cast<WindowId>(window), params.class_name, params.rect));
}

void DesktopConnection::Dispatch(HostEventSink& sink) {
  Impl& c = *impl_;
  Display* display = c.display;
  const Atom message_type = c.A("_GLIMVANE_HOST_MESSAGE");
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (c.has_randr && event.type == c.randr_event_base + RRScreenChangeNotify) {
      XRRUpdateConfiguration(&event);
      sink.OnDesktopChanged();
      continue;
    }
    switch (event.type) {
      case ClientMessage: {
        if (event.xclient.message_type != message_type || event.xclient.format != 32) break;
        const auto code = static_cast<uint32_t>(event.xclient.data.l[0]);
        if (code != static_cast<uint32_t>(HostMessage::kDestroy) &&
            code != static_cast<uint32_t>(HostMessage::kSuspend) &&
            code != static_cast<uint32_t>(HostMessage::kResume) &&
            code != static_cast<uint32_t>(HostMessage::kSettingsChanged)) {
          break;  // not one of ours: ignored
        }
        HostEvent host_event;
        host_event.message = static_cast<HostMessage>(code);
        host_event.target = static_cast<WindowId>(event.xclient.window);
        host_event.reply_to = static_cast<WindowId>(event.xclient.data.l[1]);
        host_event.serial = static_cast<uint32_t>(event.xclient.data.l[2]);
        sink.OnHostMessage(host_event);
        break;
      }
      case Expose:
        if (event.xexpose.count == 0) sink.OnExpose(static_cast<WindowId>(event.xexpose.window));
        break;
      case ButtonPress:
      case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        InputEvent input = Input(event.type == ButtonPress ? InputEvent::Kind::kButtonPress
                                                           : InputEvent::Kind::kButtonRelease,
                                 b);
        input.button = b.button;
        if (event.type == ButtonPress) {
          // A press on the icons takes the keyboard (renaming, Delete, Enter), with or without a
          // window manager.
          ErrorTrap trap(display);
          XSetInputFocus(display, b.window, RevertToPointerRoot, b.time);
          trap.Failed();
        }
        sink.OnInput(input);
        break;
      }
      case MotionNotify: {
        // Only the latest position of a series of motions counts; never one past a press or a
        // release, which would reorder them.
        XEvent latest = event;
        while (XEventsQueued(display, QueuedAlready) > 0) {
          XEvent next;
          XPeekEvent(display, &next);
          if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) break;
          XNextEvent(display, &latest);
        }
        sink.OnInput(Input(InputEvent::Kind::kMotion, latest.xmotion));
        break;
      }
      case KeyPress:
      case KeyRelease: {
        XKeyEvent& k = event.xkey;
        InputEvent input = Input(
            event.type == KeyPress ? InputEvent::Kind::kKeyPress : InputEvent::Kind::kKeyRelease, k);
        char latin1[32];
        KeySym keysym = NoSymbol;
        XLookupString(&k, latin1, sizeof(latin1), &keysym, nullptr);  // the shifted symbol
        input.keysym = static_cast<uint32_t>(keysym);
        char utf8[16] = {};
        const int n = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8, sizeof(utf8));
        // Control characters type nothing (Return, Escape, Delete are keys, not text).
        if (n > 1 && static_cast<unsigned char>(utf8[0]) >= 0x20 && utf8[0] != 0x7F) {
          input.text.assign(utf8, static_cast<size_t>(n - 1));
        }
        sink.OnInput(input);
        break;
      }
      case FocusIn:
      case FocusOut: {
        // Pointer-mode details are the server's bookkeeping, not a change of our focus.
        if (event.xfocus.detail == NotifyPointer) break;
        InputEvent input;
        input.kind =
            event.type == FocusIn ? InputEvent::Kind::kFocusIn : InputEvent::Kind::kFocusOut;
        input.window = static_cast<WindowId>(event.xfocus.window);
        sink.OnInput(input);
        break;
      }
      case ConfigureNotify:
        if (event.xconfigure.window == c.root) {
          XRRUpdateConfiguration(&event);
          sink.OnDesktopChanged();
        } else if (event.xconfigure.event == c.root) {
          c.stacking_changed = true;  // a child of the root moved in the stack (or moved)
        }
        break;
      case MapNotify:
        if (event.xmap.event == c.root) c.stacking_changed = true;
        break;
      case CirculateNotify:
        if (event.xcirculate.event == c.root) c.stacking_changed = true;
        break;
      case PropertyNotify:
        if (event.xproperty.window == c.root && event.xproperty.atom == c.stacking_atom) {
          c.stacking_changed = true;
        }
        break;
      default:
        break;
    }
  }
}

HostWindow::HostWindow(DesktopConnection::Impl& connection, WindowId window,
                       std::string class_name, Rect rect)
    : connection_(connection), window_(window), class_name_(std::move(class_name)), rect_(rect) {}

HostWindow::~HostWindow() {
  ErrorTrap trap(connection_.display);
  XDestroyWindow(connection_.display, window_);
  trap.Failed();
}

void HostWindow::Place(const Rect& rect) {
  if (rect.IsEmpty()) return;
  rect_ = rect;
  Display* display = connection_.display;
  XSizeHints size_hints{};
  size_hints.flags = USPosition | PPosition | USSize | PSize;
  size_hints.x = rect.left;
  size_hints.y = rect.top;
  size_hints.width = rect.Width();
  size_hints.height = rect.Height();
  XSetWMNormalHints(display, window_, &size_hints);
  XMoveResizeWindow(display, window_, rect.left, rect.top, static_cast<unsigned>(rect.Width()),
                    static_cast<unsigned>(rect.Height()));
  XFlush(display);
}

void HostWindow::Show() {
  Display* display = connection_.display;
  if (!shown_) connection_.SetInitialState(window_);
  XMapWindow(display, window_);
  shown_ = true;
  Restack();
  XFlush(display);
}

void HostWindow::Hide() {
  Display* display = connection_.display;
  // Withdraw (not just unmap) so that a window manager lets go of the window.
  XWithdrawWindow(display, window_, connection_.screen);
  shown_ = false;
  XFlush(display);
}

void HostWindow::SetInteractive(bool on) {
  Display* display = connection_.display;
  if (on) {
    // No input shape at all: the window's whole area takes input.
    XShapeCombineMask(display, window_, ShapeInput, 0, 0, None, ShapeSet);
  } else {
    XShapeCombineRectangles(display, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  }
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = on ? True : False;
  wm_hints.initial_state = NormalState;
  XSetWMHints(display, window_, &wm_hints);
  XSelectInput(display, window_, kHostEventMask | (on ? kInputEventMask : 0));
  interactive_ = on;
  XFlush(display);
}

void HostWindow::SetStackAbove(WindowId above) {
  stack_above_ = above;
  if (above == 0) return;
  // Restacks of the root's children (no window manager) and of the window manager's stacking
  // list tell KeepAbove when to look again.
  connection_.SelectRootInput(SubstructureNotifyMask | PropertyChangeMask);
  connection_.stacking_changed = true;
  XFlush(connection_.display);
}

bool HostWindow::KeepAbove(std::string_view own_class_prefix) {
  if (!shown_ || stack_above_ == 0 || !connection_.stacking_changed) return false;
  connection_.stacking_changed = false;
  if (!connection_.Viewable(stack_above_)) return false;
  const std::vector<Window> order = connection_.StackingOrder();
  const auto desktop = std::find(order.begin(), order.end(), static_cast<Window>(stack_above_));
  const auto ours = std::find(order.begin(), order.end(), static_cast<Window>(window_));
  if (desktop == order.end() || ours == order.end()) return false;
  bool lift = ours < desktop;
  for (auto w = desktop + 1; !lift && w < ours; ++w) {
    lift = !connection_.ClassMatches(*w, own_class_prefix, /*prefix=*/true);
  }
  if (!lift) return false;
  Restack();
  XFlush(connection_.display);
  return true;
}

void HostWindow::Restack() {
  Display* display = connection_.display;
  const bool managed = connection_.HasWindowManager();
  if (stack_above_ != 0 && connection_.Viewable(stack_above_)) {
    if (managed) {
      // Both windows are in the window manager's desktop layer; ask it to put ours just
      // above the other program's window.
      const long data[5] = {kSourcePager, static_cast<long>(stack_above_), Above, 0, 0};
      connection_.SendToRoot(window_, connection_.A("_NET_RESTACK_WINDOW"), data);
    } else {
      XWindowChanges changes{};
      changes.sibling = stack_above_;
      changes.stack_mode = Above;
      ErrorTrap trap(display);
      XConfigureWindow(display, window_, CWSibling | CWStackMode, &changes);
      trap.Failed();
    }
    return;
  }
  if (managed) {
    // The desktop type and the below state keep it under every normal window; say it again
    // in case the window manager dropped the state on map.
    const long data[5] = {kNetWmStateAdd, static_cast<long>(connection_.A("_NET_WM_STATE_BELOW")),
                          0, kSourcePager, 0};
    connection_.SendToRoot(window_, connection_.A("_NET_WM_STATE"), data);
  } else {
    XLowerWindow(display, window_);
  }
}

}  // namespace platform
