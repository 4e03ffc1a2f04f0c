// The X11 desktop layer on private Xvfb servers: monitors, the host window's properties,
// stacking under a real window manager, clicks passing through, finding hosts through their
// selection and the messages between instances.
#include <gtest/gtest.h>

#include "platform/desktop/DesktopConnection.h"

// Xlib after gtest: its macros (None, Bool) would break gtest's templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "XServer.h"

namespace {

using platform::DesktopConnection;
using platform::HostMessage;
using platform::Rect;
using testing_x11::WaitFor;
using testing_x11::XServer;

// Xlib hands 32-bit properties over as longs, sign-extended.
std::vector<unsigned long> Low32(std::vector<unsigned long> values) {
  // On a platform with 64-bit longs the property value 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF.
  // Masking brings it back to 0xFFFFFFFF, so it compares equal to the constant whatever the size
  // of a long.
  for (auto& v : values) v &= 0xFFFFFFFFul;
  return values;
}

// A plain Xlib connection of the test's own, to look at what the layer made.
class Probe {
 public:
  // XOpenDisplay returns null when it can't connect. Only the destructor allows for that; the
  // other methods need an open display.
  explicit Probe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~Probe() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ::Display* D() const { return display_; }
  Window Root() const { return DefaultRootWindow(display_); }
  // False lets the server create a name it doesn't know yet, so asking for an atom before anyone
  // else has used it still gives a usable value to compare with.
  Atom A(const char* name) const { return XInternAtom(display_, name, False); }

  // Empty when the property is missing, has another type or isn't in 32-bit format, so a caller
  // comparing with an expected list fails instead of reading garbage. At most 1024 items are read.
  std::vector<unsigned long> Property(Window w, const char* name, Atom type) const {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display_, w, A(name), 0, 1024, False, type, &actual, &format, &n,
                           &after, &data) == Success &&
        data != nullptr && format == 32) {
      // Xlib stores format 32 items one per long, even where a long has 64 bits, so the buffer
      // must be walked as longs and not as 32-bit integers.
      const auto* items = reinterpret_cast<unsigned long*>(data);
      out.assign(items, items + n);
    }
    // Freed outside the branch above, since Xlib can also hand over a buffer when the format is
    // not the wanted one.
    if (data != nullptr) XFree(data);
    return out;
  }
  // The zeroed attributes read as IsUnmapped (0) if the call fails. IsViewable needs the window
  // and all its ancestors mapped, which matters once a window manager has put it inside a frame.
  int MapState(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    return a.map_state;
  }
  // A plain window of the given class, mapped.
  Window MakeWindow(const char* wm_class, const char* type = nullptr, bool map = true) {
    const Window w = XCreateSimpleWindow(display_, Root(), 10, 10, 200, 100, 0, 0, 0);
    std::string name = wm_class;
    // XClassHint takes pointers to mutable chars, hence the local copy. Instance name and class
    // share the one string.
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(display_, w, &hint);
    if (type != nullptr) {
      const Atom t = A(type);
      XChangeProperty(display_, w, A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&t), 1);
    }
    // Class and type are set before mapping, because a window manager reads them when the window
    // asks to be mapped.
    if (map) XMapWindow(display_, w);
    // Waits until the server has handled the requests. Without it the layer, on its own
    // connection, could ask about the window before it exists.
    XSync(display_, False);
    return w;
  }

 private:
  ::Display* display_;
};

// googletest builds a new fixture for each test, so window managers, selections and monitors set
// up by one test can't reach another. A failed assertion in SetUp skips the test body, which may
// therefore use both connections without checking them.
class DesktopLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ok()) << "Xvfb did not start";
    std::string error;
    desktop_ = DesktopConnection::Open(server_.Display().c_str(), &error);
    ASSERT_NE(desktop_, nullptr) << error;
    probe_ = std::make_unique<Probe>(server_.Display());
  }

  // Declared first so that it is destroyed last: both connections close while their server is
  // still running.
  XServer server_{"3840x1200x24"};
  std::unique_ptr<DesktopConnection> desktop_;
  std::unique_ptr<Probe> probe_;
};

TEST_F(DesktopLayer, MonitorsComeFromXRandR) {
  EXPECT_EQ(desktop_->Monitors(), std::vector<Rect>{(Rect{0, 0, 3840, 1200})});
  // The geometry reads width/mm x height/mm + x + y. Naming the output "screen" here replaces the
  // automatic monitor that covered everything, so three monitors are expected below and not four.
  ASSERT_EQ(server_.Run({"xrandr", "--setmonitor", "A", "1920/508x1080/286+1920+0", "screen"}), 0);
  ASSERT_EQ(server_.Run({"xrandr", "--setmonitor", "B", "1280/338x1024/270+0+100", "none"}), 0);
  ASSERT_EQ(server_.Run({"xrandr", "--setmonitor", "C", "640/169x480/127+3200+700", "none"}), 0);
  std::vector<Rect> monitors = desktop_->Monitors();
  // Sorted by left edge so that the test doesn't depend on the order in which the monitors are
  // reported.
  std::sort(monitors.begin(), monitors.end(),
            [](const Rect& a, const Rect& b) { return a.left < b.left; });
  // Right and bottom are left plus width and top plus height: B is 1280x1024 at +0+100, giving {0,
  // 100, 1280, 1124}. C overlaps A between y 700 and 1080, and both are still reported whole.
  const std::vector<Rect> expected = {
      {0, 100, 1280, 1124}, {1920, 0, 3840, 1080}, {3200, 700, 3840, 1180}};
  EXPECT_EQ(monitors, expected);
  EXPECT_EQ(desktop_->RootRect(), (Rect{0, 0, 3840, 1200}));
}

TEST_F(DesktopLayer, HostWindowIsADesktopWindowWithNoInputAndOwnsItsSelection) {
  auto host = desktop_->CreateHostWindow({"QuorManager_0", Rect{100, 50, 1100, 650}});
  ASSERT_NE(host, nullptr);
  const Window w = host->Id();
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(probe_->D(), w, &hint), 0);
  EXPECT_STREQ(hint.res_name, "QuorManager_0");
  EXPECT_STREQ(hint.res_class, "QuorManager_0");
  XFree(hint.res_name);
  XFree(hint.res_class);
  char* title = nullptr;
  ASSERT_NE(XFetchName(probe_->D(), w, &title), 0);
  EXPECT_STREQ(title, "QuorManager_0");
  XFree(title);

  EXPECT_EQ(probe_->Property(w, "_NET_WM_WINDOW_TYPE", XA_ATOM),
            std::vector<unsigned long>{probe_->A("_NET_WM_WINDOW_TYPE_DESKTOP")});
  const auto states = probe_->Property(w, "_NET_WM_STATE", XA_ATOM);
  // Looked up one by one, so neither the order of the states nor additional ones matter.
  for (const char* s : {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_NE(std::find(states.begin(), states.end(), probe_->A(s)), states.end()) << s;
  }
  EXPECT_EQ(Low32(probe_->Property(w, "_NET_WM_DESKTOP", XA_CARDINAL)),
            std::vector<unsigned long>{0xFFFFFFFFul});
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(probe_->D(), w, &hints, &supplied), 0);
  // USPosition marks the position as chosen by the user, which asks a window manager to keep it
  // instead of placing the window itself.
  EXPECT_TRUE(hints.flags & USPosition);

  // Starts at -1 so that a call that never fills in the count can't pass for an empty region. A
  // window whose input shape was never set reports one rectangle, its whole area.
  int count = -1, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(probe_->D(), w, ShapeInput, &count, &ordering);
  EXPECT_EQ(count, 0) << "the input region must be empty";
  if (rects != nullptr) XFree(rects);

  EXPECT_EQ(desktop_->FindHost("QuorManager_0"), host->Id());
  EXPECT_EQ(desktop_->FindHost("QuorManager_1"), 0u);
  EXPECT_EQ(probe_->MapState(w), IsUnmapped) << "made hidden; the application shows it";
  host->Show();
  // The map request travels on the layer's connection and is read back on the probe's, so the
  // result has to be polled for.
  EXPECT_TRUE(WaitFor([&] { return probe_->MapState(w) == IsViewable; }));
  EXPECT_EQ(desktop_->WindowRect(w), (Rect{100, 50, 1100, 650}));
  // The server drops a selection when its owner window is destroyed, and FindHost then returns 0.
  host.reset();
  EXPECT_TRUE(WaitFor([&] { return desktop_->FindHost("QuorManager_0") == 0; }))
      << "a destroyed host window gives up its selection";
}

TEST_F(DesktopLayer, ClickOnTheHostWindowReachesTheRoot) {
  // No window manager: the root gets the click, and the event names no child window.
  auto host = desktop_->CreateHostWindow({"QuorManager", Rect{0, 0, 3840, 1200}});
  ASSERT_NE(host, nullptr);
  host->Show();
  ASSERT_TRUE(WaitFor([&] { return probe_->MapState(host->Id()) == IsViewable; }));
  // Only one client at a time may select button presses on a window; this works on the root
  // because no window manager runs here. The XSync makes sure the selection is in place before
  // xdotool, a separate client, clicks.
  XSelectInput(probe_->D(), probe_->Root(), ButtonPressMask);
  XSync(probe_->D(), False);
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", "400", "300", "click", "1"}), 0);
  XEvent event{};
  bool pressed = WaitFor([&] {
    return XCheckTypedWindowEvent(probe_->D(), probe_->Root(), ButtonPress, &event) != 0;
  });
  ASSERT_TRUE(pressed);
  // A press on a child that nobody selected for also travels up to the root, so its arrival alone
  // proves little. In that case subwindow would name the child; 0 means the pointer was over no
  // child that takes input.
  EXPECT_EQ(event.xbutton.subwindow, 0u) << "the click went through our window, not past it";
}

TEST_F(DesktopLayer, HostWindowStaysBelowNormalWindowsUnderAWindowManager) {
  ASSERT_TRUE(server_.StartWindowManager()) << "openbox did not start";
  auto host = desktop_->CreateHostWindow({"QuorManager_0", Rect{0, 0, 3840, 1200}});
  ASSERT_NE(host, nullptr);
  host->Show();
  const Window normal = probe_->MakeWindow("xnormal");
  // The window manager keeps this list on the root, ordered from bottom to top, so a smaller
  // position means lower in the stack.
  auto stacking = [&] {
    return probe_->Property(probe_->Root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  };
  auto position = [](const std::vector<unsigned long>& list, unsigned long w) {
    return std::find(list.begin(), list.end(), w) - list.begin();
  };
  // A window not in the list gets the list's size as its position. Comparing before both are
  // listed could pass just because the normal window is still missing.
  ASSERT_TRUE(WaitFor([&] {
    const auto list = stacking();
    return position(list, host->Id()) < static_cast<long>(list.size()) &&
           position(list, normal) < static_cast<long>(list.size());
  })) << "client list of " << stacking().size() << " windows";
  EXPECT_LT(position(stacking(), host->Id()), position(stacking(), normal));
  // Found through the selection although the window manager reparented it.
  EXPECT_EQ(desktop_->FindHost("QuorManager_0"), host->Id());
  // Asked to come up, it stays under the normal window.
  XRaiseWindow(probe_->D(), host->Id());
  XSync(probe_->D(), False);
  host->Show();
  // The expected outcome is that nothing changes, so there is no condition to poll for. The pause
  // gives the window manager time to act on the raise.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(position(stacking(), host->Id()), position(stacking(), normal));
  // Its workspace is every workspace.
  EXPECT_EQ(Low32(probe_->Property(host->Id(), "_NET_WM_DESKTOP", XA_CARDINAL)),
            std::vector<unsigned long>{0xFFFFFFFFul});
}

TEST_F(DesktopLayer, ForeignDesktopWindowIsFoundAndOursAreSkipped) {
  auto host = desktop_->CreateHostWindow({"QuorManager_1", Rect{0, 0, 800, 600}});
  ASSERT_NE(host, nullptr);
  host->Show();
  EXPECT_EQ(desktop_->FindForeignDesktopWindow("QuorManager"), 0u)
      << "another monitor's instance is not a foreign desktop";
  // Has the desktop type but stays unmapped, and is mapped further down to show that this alone
  // makes it count.
  const Window hidden = probe_->MakeWindow("icons", "_NET_WM_WINDOW_TYPE_DESKTOP", false);
  EXPECT_EQ(desktop_->FindForeignDesktopWindow("QuorManager"), 0u) << "unmapped: ignored";
  probe_->MakeWindow("normal", "_NET_WM_WINDOW_TYPE_NORMAL");
  EXPECT_EQ(desktop_->FindForeignDesktopWindow("QuorManager"), 0u);
  XMapWindow(probe_->D(), hidden);
  XSync(probe_->D(), False);
  EXPECT_EQ(desktop_->FindForeignDesktopWindow("QuorManager"), hidden);

  // Stacked just above the foreign window (no window manager: siblings of the root).
  host->SetStackAbove(static_cast<platform::WindowId>(hidden));
  host->Show();
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  XSync(probe_->D(), False);
  // XQueryTree lists children from bottom to top, so the entry right after the foreign window is
  // the one directly above it. Each try gets a newly allocated list and frees it.
  ASSERT_TRUE(WaitFor([&] {
    XQueryTree(probe_->D(), probe_->Root(), &root, &parent, &children, &n);
    std::vector<Window> order(children, children + n);
    XFree(children);
    const auto a = std::find(order.begin(), order.end(), hidden);
    return a != order.end() && a + 1 != order.end() && *(a + 1) == host->Id();
  }));
}

TEST_F(DesktopLayer, ActivatesAWindowByClass) {
  // Left unmapped, so that without a window manager a successful activation shows as the window
  // becoming viewable.
  const Window other = probe_->MakeWindow("QuorWndClass", nullptr, false);
  EXPECT_FALSE(desktop_->ActivateWindowOfClass("NoSuchClass"));
  EXPECT_TRUE(desktop_->ActivateWindowOfClass("QuorWndClass"));
  EXPECT_TRUE(WaitFor([&] { return probe_->MapState(other) == IsViewable; }));

  ASSERT_TRUE(server_.StartWindowManager());
  const Window managed = probe_->MakeWindow("DrevikWnd_class");
  // Mapped after the managed window and so able to take the focus; the wait below ends only when
  // the active window is the one asked for.
  probe_->MakeWindow("somethingelse");
  EXPECT_TRUE(desktop_->ActivateWindowOfClass("DrevikWnd_class"));
  EXPECT_TRUE(WaitFor([&] {
    const auto active = probe_->Property(probe_->Root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.size() == 1 && active[0] == managed;
  }));
}

// Runs a second connection's event loop on a thread, as another instance would.
class Receiver : public platform::HostEventSink {
 public:
  Receiver(const std::string& display, const std::string& class_name, bool reply)
      : reply_(reply) {
    connection_ = DesktopConnection::Open(display.c_str());
    host_ = connection_->CreateHostWindow({class_name, Rect{0, 0, 100, 100}});
    // Started last, when the window exists and all members are built, including those declared
    // after the thread. From here until the join, the connection is used by this thread alone.
    thread_ = std::thread([this] {
      // The flag is read only between two calls of Dispatch, so the destructor's join relies on
      // Dispatch returning even when no message comes.
      while (!stop_) {
        connection_->Dispatch(*this);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~Receiver() {
    // Order matters: stop the loop, wait for the thread, and only then destroy the window, whose
    // connection is then no longer in use by the thread and still open.
    stop_ = true;
    thread_.join();
    host_.reset();
  }
  platform::WindowId Id() const { return host_->Id(); }
  std::vector<HostMessage> Received() {
    // Returns a copy made under the lock, since the thread may append while the test compares.
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void OnHostMessage(const platform::HostEvent& event) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(event.message);
    }
    // Runs on the receiver's thread, after the lock is released. Without a reply the sender's
    // SendAndWait runs into its timeout.
    if (reply_) connection_->Reply(event);
  }

 private:
  bool reply_;
  // Declared before the window so that the connection outlives it.
  std::unique_ptr<DesktopConnection> connection_;
  std::unique_ptr<platform::HostWindow> host_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<HostMessage> received_;
};

TEST_F(DesktopLayer, InstanceMessagesArriveInOrderAndResumeWaitsForTheReply) {
  Receiver other(server_.Display(), "QuorManager_0", /*reply=*/true);
  const platform::WindowId target = desktop_->FindHost("QuorManager_0");
  ASSERT_EQ(target, other.Id());
  EXPECT_TRUE(desktop_->Post(target, HostMessage::kSuspend));
  EXPECT_TRUE(desktop_->Post(target, HostMessage::kSettingsChanged));
  // Returns once the receiver's thread has replied. The message must still arrive behind the two
  // posted before it, which the comparison of the whole list checks.
  EXPECT_TRUE(desktop_->SendAndWait(target, HostMessage::kResume, std::chrono::seconds(5)));
  EXPECT_TRUE(desktop_->Post(target, HostMessage::kDestroy));
  // Post doesn't wait for the receiver, so the last message may still be on its way here.
  ASSERT_TRUE(WaitFor([&] { return other.Received().size() == 4; }));
  EXPECT_EQ(other.Received(),
            (std::vector<HostMessage>{HostMessage::kSuspend, HostMessage::kSettingsChanged,
                                      HostMessage::kResume, HostMessage::kDestroy}));
}

TEST_F(DesktopLayer, ResumeGivesUpWhenNobodyAnswers) {
  {
    Receiver silent(server_.Display(), "QuorManager_2", /*reply=*/false);
    const auto start = std::chrono::steady_clock::now();
    // The receiver does take the message but never replies, so the refusal comes from the timeout.
    // The elapsed time shows that the call waited the full 300 ms and didn't fail early.
    EXPECT_FALSE(desktop_->SendAndWait(silent.Id(), HostMessage::kResume,
                                       std::chrono::milliseconds(300)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  }
  // A window that no longer exists: an error, not a crash, and no wait.
  const Window gone = probe_->MakeWindow("gone");
  XDestroyWindow(probe_->D(), gone);
  // Ensures the window is gone before the layer addresses it from its own connection.
  XSync(probe_->D(), False);
  // Xlib's default handler ends the process on a BadWindow error, so the layer has to catch the
  // error itself to return false here and from Post.
  EXPECT_FALSE(desktop_->SendAndWait(static_cast<platform::WindowId>(gone), HostMessage::kResume,
                                     std::chrono::seconds(5)));
  EXPECT_FALSE(desktop_->Post(static_cast<platform::WindowId>(gone), HostMessage::kDestroy));
}

}  // namespace
