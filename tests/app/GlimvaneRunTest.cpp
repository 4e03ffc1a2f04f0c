// The glimvane executable on private X servers: where its window goes for each monitor
// layout, how instances of the same monitor close, suspend and resume each other, the
// icon-view fallback beside another program's desktop window, and the exit path's
// activation of the previewing program; a normal instance playing the bundled demo playlist.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "XServer.h"

// Xlib after gtest: its macros (None, Bool) would break gtest's templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using testing_x11::Process;
using testing_x11::TempDir;
using testing_x11::WaitFor;
using testing_x11::XServer;
using namespace std::chrono_literals;

// A window's rectangle in root coordinates, without its border. The defaulted comparison needs all
// four numbers to match.
struct Box {
  int x, y, width, height;
  bool operator==(const Box&) const = default;
};

// Lets a failed comparison print in the X geometry style, for example 1280x1024+0+100.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
}

// Gives a test its own X server, settings folder and Xlib connection. Googletest builds a new
// fixture for every test, so windows, selections and settings do not carry over from one to the
// next.
class GlimvaneRun : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body but not TearDown, which is why TearDown checks the
  // display for null.
  void SetUp() override {
    ASSERT_TRUE(server_.Ok()) << "Xvfb did not start";
    display_ = XOpenDisplay(server_.Display().c_str());
    ASSERT_NE(display_, nullptr);
    scene_ = home_.File("scene.zeq");
    std::ofstream(scene_) << "scene";
    // A normal instance needs a playlist to start: one for all monitors and for each monitor.
    std::filesystem::create_directories(home_.File("config/Tessavo"));
    // The first entry stands before any section and serves the instance started without a monitor
    // number; the sections serve monitors 0 to 3. The stream closes when SetUp returns, so the
    // file is complete before a test starts a process.
    std::ofstream settings(home_.File("config/Tessavo/Glimvane.ini"));
    settings << "PlayList\\File000=" << scene_ << "\n";
    for (int m = 0; m < 4; ++m) {
      settings << "[Monitor" << m << "]\nPlayList\\File000=" << scene_ << "\n";
    }
  }
  void TearDown() override {
    // The process objects go first, while the display connection and the X server still exist.
    instances_.clear();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Starts glimvane with `args`; its settings live in this test's folder.
  Process& Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {GLIMVANE_BINARY_DIR "/app/glimvane"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The unique pointers keep the returned references valid when a later Start makes the vector
    // grow.
    instances_.push_back(std::make_unique<Process>(
        argv, server_.Env({{"XDG_CONFIG_HOME", home_.File("config")},
                           {"XDG_RUNTIME_DIR", home_.Path()},
                           {"HOME", home_.Path()},
                           {"LSAN_OPTIONS", "suppressions=" GLIMVANE_SOURCE_DIR
                                            "/tests/lsan.supp:print_suppressions=0"}})));
    return *instances_.back();
  }

  // The host window of `class_name` (found the way instances find each other), or 0.
  Window Host(const std::string& class_name) const {
    // A host announces itself by owning a selection named after its class, such as
    // _GLIMVANE_HOST_QuorManager_0. The X server clears the owner when that window is destroyed,
    // so 0 means that no host is there.
    const Atom selection =
        XInternAtom(display_, ("_GLIMVANE_HOST_" + class_name).c_str(), False);
    return XGetSelectionOwner(display_, selection);
  }
  // Passing the old window as not_this waits for its successor. The moment without an owner
  // between the two does not end the wait, and if the time runs out with no owner or still the old
  // one, the result is 0.
  Window WaitForHost(const std::string& class_name, Window not_this = 0) const {
    Window w = 0;
    WaitFor([&] {
      w = Host(class_name);
      return w != 0 && w != not_this;
    }, 15s);
    return w == not_this ? 0 : w;
  }
  int MapState(Window w) const {
    XWindowAttributes a{};
    // -1 is none of X's map states, so a failed query cannot match an expected one.
    if (XGetWindowAttributes(display_, w, &a) == 0) return -1;
    return a.map_state;
  }
  bool WaitMapState(Window w, int state) const {
    return WaitFor([&] { return MapState(w) == state; }, 10s);
  }
  Box Geometry(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which under a window manager may
    // be a frame. Translating the window's origin to the root gives screen coordinates in both
    // cases.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return Box{x, y, a.width, a.height};
  }
  // The window manager's stacking list, bottom to top.
  std::vector<Window> Stacking() const {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> list;
    XGetWindowProperty(display_, DefaultRootWindow(display_),
                       XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False,
                       XA_WINDOW, &actual, &format, &n, &after, &data);
    if (data != nullptr) {
      // Xlib hands out 32-bit property items as an array of unsigned long, even where a long has
      // 64 bits, so the cast must use that type. Without the property data stays null and the list
      // is empty.
      const auto* items = reinterpret_cast<unsigned long*>(data);
      list.assign(items, items + n);
      XFree(data);
    }
    return list;
  }
  std::string SettingsText() const {
    // Opened anew on each call, so a polling caller sees what the running instance has written
    // since. A missing file reads as empty text.
    std::ifstream in(home_.File("config/Tessavo/Glimvane.ini"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file manager's opaque desktop window, as icon-drawing desktops make, at the bottom.
  Window ForeignDesktopWindow() {
    // As large as the whole test screen, so it lies under the window of whichever monitor a test
    // uses.
    const Window icons = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 3840,
                                             1200, 0, 0, 0);
    std::string name = "desktop_window";
    XClassHint hint{name.data(), name.data()};
    // Class and window type are set before mapping, because a window manager looks at them when
    // the window is mapped.
    XSetClassHint(display_, icons, &hint);
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display_, icons, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type),
                    1);
    XMapWindow(display_, icons);
    // A new window starts on top of its siblings, so it has to be lowered. The sync makes the
    // server carry out these requests before the caller goes on.
    XLowerWindow(display_, icons);
    XSync(display_, False);
    return icons;
  }
  // The root's children from bottom to top (no window manager runs).
  std::vector<Window> RootChildren() const {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // The server returns the children in stacking order, so a position in this list is a height on
    // the screen.
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n);
    std::vector<Window> order(children, children + n);
    if (children != nullptr) XFree(children);
    return order;
  }
  bool LowerThan(Window a, Window b) const {
    const std::vector<Window> order = RootChildren();
    const auto ia = std::find(order.begin(), order.end(), a);
    const auto ib = std::find(order.begin(), order.end(), b);
    // A window that is not a direct child of the root makes the answer false, whichever way round
    // the two are asked for.
    return ia != order.end() && ib != order.end() && ia < ib;
  }
  // `w` directly above `under`, or above it with only instances' windows between.
  bool JustAbove(Window w, Window under) const {
    const std::vector<Window> order = RootChildren();
    const auto iu = std::find(order.begin(), order.end(), under);
    const auto iw = std::find(order.begin(), order.end(), w);
    if (iu == order.end() || iw == order.end() || iw < iu) return false;
    // Directly adjacent windows leave this loop nothing to check. The order icons, QuorManager_1,
    // w passes as well, while icons, a plain window, w fails because the window between has no
    // class hint.
    for (auto i = iu + 1; i < iw; ++i) {
      XClassHint hint{};
      if (XGetClassHint(display_, *i, &hint) == 0) return false;
      // The prefix covers normal and preview hosts of any monitor. It is compared before the
      // strings are freed, since the hint's memory belongs to the caller.
      const bool ours = hint.res_class != nullptr &&
                        std::string(hint.res_class).rfind("QuorManager", 0) == 0;
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
      if (!ours) return false;
    }
    return true;
  }
  void SetMonitors(const std::vector<std::vector<std::string>>& commands) {
    for (const auto& c : commands) ASSERT_EQ(server_.Run(c), 0);
  }

  // Sets the root size that the monitor layouts divide up. Members are destroyed in reverse order,
  // so the server outlives the processes and the settings folder.
  XServer server_{"3840x1200x24"};
  TempDir home_;
  Display* display_ = nullptr;
  std::string scene_;
  std::vector<std::unique_ptr<Process>> instances_;
};

TEST_F(GlimvaneRun, WindowCoversItsMonitorInLeftThenTopOrder) {
  // B has the smallest left edge and becomes monitor 0, although A was defined first. A and C
  // share the left edge 1920, so the top edges 0 and 700 decide.
  SetMonitors({{"xrandr", "--setmonitor", "A", "1920/508x1080/286+1920+0", "screen"},
               {"xrandr", "--setmonitor", "B", "1280/338x1024/270+0+100", "none"},
               {"xrandr", "--setmonitor", "C", "640/169x480/127+1920+700", "none"}});
  struct Case {
    std::vector<std::string> args;
    const char* class_name;
    Box box;
  };
  // The union reaches right to 1920 + 1920 = 3840. The bottoms are 100 + 1024 = 1124 for B, 1080
  // for A and 700 + 480 = 1180 for C, so its height is 1180 and not the screen's 1200.
  const Case cases[] = {
      {{"-m", "0"}, "QuorManager_0", {0, 100, 1280, 1024}},
      {{"-m", "1"}, "QuorManager_1", {1920, 0, 1920, 1080}},
      {{"-m", "2"}, "QuorManager_2", {1920, 700, 640, 480}},  // same left edge: lower one later
      {{}, "QuorManager", {0, 0, 3840, 1180}},                // the union of all three
  };
  for (const Case& c : cases) {
    Process& p = Start(c.args);
    const Window w = WaitForHost(c.class_name);
    ASSERT_NE(w, 0u) << c.class_name;
    ASSERT_TRUE(WaitMapState(w, IsViewable)) << c.class_name;
    EXPECT_EQ(Geometry(w), c.box) << c.class_name;
    // Stopped before the next case, so that one instance runs at a time and the cases do not
    // affect each other.
    EXPECT_EQ(p.Stop(), 0) << c.class_name << p.ErrorOutput();
  }
}

TEST_F(GlimvaneRun, WindowFollowsItsMonitorWhenTheLayoutChanges) {
  SetMonitors({{"xrandr", "--setmonitor", "A", "1920/508x1080/286+0+0", "screen"},
               {"xrandr", "--setmonitor", "B", "1920/508x1080/286+1920+0", "none"}});
  Process& p = Start({"-m", "1"});
  const Window w = WaitForHost("QuorManager_1");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(WaitMapState(w, IsViewable));
  EXPECT_EQ(Geometry(w), (Box{1920, 0, 1920, 1080}));
  // Between the two commands monitor 1 does not exist, and the instance has to survive that. The
  // check afterwards uses the same window id, so the window must have moved and not been replaced.
  SetMonitors({{"xrandr", "--delmonitor", "B"},
               {"xrandr", "--setmonitor", "B", "1280/338x1024/270+1920+100", "none"}});
  EXPECT_TRUE(WaitFor([&] { return Geometry(w) == Box{1920, 100, 1280, 1024}; }))
      << Geometry(w);
  EXPECT_EQ(p.Stop(), 0) << p.ErrorOutput();
}

TEST_F(GlimvaneRun, MonitorOutOfRangeExitsAtOnceAndTouchesNobody) {
  SetMonitors({{"xrandr", "--setmonitor", "A", "1920/508x1080/286+0+0", "screen"},
               {"xrandr", "--setmonitor", "B", "1920/508x1080/286+1920+0", "none"}});
  Process& running = Start({"-m", "1"});
  const Window w = WaitForHost("QuorManager_1");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(WaitMapState(w, IsViewable));
  // With two monitors the valid numbers are 0 and 1. The test tries 5, far outside, and below it
  // 2, the first number past the end, this time as a preview. Both must end with exit code 0.
  Process& out_of_range = Start({"-m", "5"});
  EXPECT_EQ(out_of_range.Wait(10s), 0) << out_of_range.ErrorOutput();
  EXPECT_EQ(Host("QuorManager_5"), 0u);
  Process& also_out = Start({"-m", "2", "-f", scene_});
  EXPECT_EQ(also_out.Wait(10s), 0) << also_out.ErrorOutput();
  EXPECT_TRUE(running.Running());
  // The same window id, still visible, shows that the running instance was neither replaced nor
  // suspended.
  EXPECT_EQ(Host("QuorManager_1"), w);
  EXPECT_EQ(MapState(w), IsViewable);
}

TEST_F(GlimvaneRun, SecondNormalInstanceClosesTheFirst) {
  Process& first = Start({"-m", "0"});
  const Window w1 = WaitForHost("QuorManager_0");
  ASSERT_NE(w1, 0u);
  Process& second = Start({"-m", "0"});
  // The first instance must end by itself with code 0; the test sends it nothing. Waiting for that
  // and then excluding w1 makes sure that w2 belongs to the second.
  EXPECT_EQ(first.Wait(15s), 0) << first.ErrorOutput();
  const Window w2 = WaitForHost("QuorManager_0", w1);
  ASSERT_NE(w2, 0u);
  EXPECT_TRUE(WaitMapState(w2, IsViewable));
  EXPECT_TRUE(second.Running());
  EXPECT_EQ(second.Stop(), 0) << second.ErrorOutput();
}

TEST_F(GlimvaneRun, PreviewSuspendsTheNormalInstanceAndResumesItAtExit) {
  Process& normal = Start({"-m", "0"});
  const Window w = WaitForHost("QuorManager_0");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(WaitMapState(w, IsViewable));

  Process& preview = Start({"-m", "0", "-f", scene_});
  // Previews announce themselves under a class of their own, so both hosts can be looked up while
  // they run side by side.
  const Window p = WaitForHost("QuorManager_prv_0");
  ASSERT_NE(p, 0u);
  EXPECT_TRUE(WaitMapState(p, IsViewable));
  EXPECT_TRUE(WaitMapState(w, IsUnmapped)) << "suspended: hidden";
  EXPECT_TRUE(normal.Running());

  EXPECT_EQ(preview.Stop(), 0) << preview.ErrorOutput();
  EXPECT_TRUE(WaitMapState(w, IsViewable)) << "resumed when the preview ended";
  // An unchanged window id tells a resumed instance from one that was started again.
  EXPECT_EQ(Host("QuorManager_0"), w);
  EXPECT_TRUE(normal.Running());
}

TEST_F(GlimvaneRun, NewPreviewClosesTheOlderPreview) {
  Process& first = Start({"-m", "0", "-f", scene_});
  const Window p1 = WaitForHost("QuorManager_prv_0");
  ASSERT_NE(p1, 0u);
  Process& second = Start({"-m", "0", "-f", scene_});
  // Two previews of one monitor do not suspend each other: the older one exits, as with two normal
  // instances.
  EXPECT_EQ(first.Wait(15s), 0) << first.ErrorOutput();
  EXPECT_NE(WaitForHost("QuorManager_prv_0", p1), 0u);
  EXPECT_TRUE(second.Running());
}

TEST_F(GlimvaneRun, DirectoryGivenForPreviewStartsANormalInstance) {
  Process& normal = Start({"-m", "0"});
  const Window w = WaitForHost("QuorManager_0");
  ASSERT_NE(w, 0u);
  // The path exists but is a directory, so it does not count as a preview. The new instance
  // therefore replaces the running one and no preview host appears.
  Process& other = Start({"-m", "0", "-f", home_.Path()});
  EXPECT_EQ(normal.Wait(15s), 0) << "closed, not suspended" << normal.ErrorOutput();
  EXPECT_NE(WaitForHost("QuorManager_0", w), 0u);
  EXPECT_EQ(Host("QuorManager_prv_0"), 0u);
  EXPECT_TRUE(other.Running());
}

TEST_F(GlimvaneRun, AnotherProgramsDesktopWindowTurnsOnTheIconViewFallback) {
  const Window icons = ForeignDesktopWindow();
  Process& p = Start({"-m", "0"});
  const Window w = WaitForHost("QuorManager_0");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(WaitMapState(w, IsViewable));
  // The settings are polled because they may be written after the window has appeared. SetUp
  // already put the section there; the OldIcnRnd entry is the new part.
  EXPECT_TRUE(WaitFor([&] {
    const std::string text = SettingsText();
    return text.find("[Monitor0]") != std::string::npos &&
           text.find("OldIcnRnd=1") != std::string::npos;
  })) << SettingsText();
  // Just above the other program's window.
  EXPECT_TRUE(WaitFor([&] { return JustAbove(w, icons); }));
  EXPECT_EQ(p.Stop(), 0) << p.ErrorOutput();
}

// The other program restacks its desktop window over ours, or a window comes between the two:
// ours goes back just above that desktop window, and no higher (a normal window above both
// stays above ours). Instances of other monitors above the same window do not count.
TEST_F(GlimvaneRun, IconViewWindowGoesBackAboveTheDesktopWindow) {
  SetMonitors({{"xrandr", "--setmonitor", "A", "1920/508x1200/317+0+0", "screen"},
               {"xrandr", "--setmonitor", "B", "1920/508x1200/317+1920+0", "none"}});
  const Window icons = ForeignDesktopWindow();
  Process& p = Start({"-m", "0"});
  const Window w = WaitForHost("QuorManager_0");
  ASSERT_NE(w, 0u);
  // Starting order from the bottom: icons, w. The window made next is raised to the top and marks
  // the height that ours must not pass.
  ASSERT_TRUE(WaitFor([&] { return JustAbove(w, icons); }));
  const Window normal =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 100, 300, 200, 0, 0, 0);
  XMapRaised(display_, normal);
  XSync(display_, False);

  // The desktop window restacked just above ours.
  XWindowChanges over{};
  // The order changes from icons, w, normal to w, icons, normal. The instance has to restore the
  // first one; simply raising itself to the top would fail the check against normal.
  over.sibling = w;
  over.stack_mode = Above;
  XConfigureWindow(display_, icons, CWSibling | CWStackMode, &over);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] { return JustAbove(w, icons); })) << "after the desktop window rose";
  EXPECT_TRUE(LowerThan(w, normal));

  // Another window between the two.
  const Window between =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(display_, between);
  XWindowChanges in{};
  // Gives icons, between, w, normal. Ours must end up below the newcomer: icons, w, between,
  // normal.
  in.sibling = icons;
  in.stack_mode = Above;
  XConfigureWindow(display_, between, CWSibling | CWStackMode, &in);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] { return JustAbove(w, icons); })) << "after a window came between";
  EXPECT_TRUE(LowerThan(w, between));
  EXPECT_TRUE(LowerThan(w, normal));

  // The instance of the other monitor sits just above the same window as well: neither of the
  // two moves again (no restacking back and forth).
  Process& second = Start({"-m", "1"});
  const Window w1 = WaitForHost("QuorManager_1");
  ASSERT_NE(w1, 0u);
  ASSERT_TRUE(WaitFor([&] { return JustAbove(w1, icons); }));
  // Root events are requested once both windows have settled, so the restacking done earlier in
  // the test is not counted.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
  // Two instances competing for the same place would keep moving during this pause, and their
  // moves would queue up as events.
  std::this_thread::sleep_for(1500ms);
  int restacks = 0;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Changes to other windows are skipped; a single move of w or w1 already fails the test.
    if (event.type == ConfigureNotify &&
        (event.xconfigure.window == w || event.xconfigure.window == w1))
      ++restacks;
  }
  EXPECT_EQ(restacks, 0);
  EXPECT_TRUE(LowerThan(icons, w));
  EXPECT_TRUE(LowerThan(w, between));
  EXPECT_EQ(second.Stop(), 0) << second.ErrorOutput();
  EXPECT_EQ(p.Stop(), 0) << p.ErrorOutput();
}

// The same under a window manager, which keeps both desktop windows in its bottom layer: its
// stacking list shows ours back just above the other program's window after that one was raised.
TEST_F(GlimvaneRun, UnderAWindowManagerTheIconViewWindowGoesBackAboveTheDesktopWindow) {
  ASSERT_TRUE(server_.StartWindowManager());
  const Window icons = ForeignDesktopWindow();
  // Stricter than JustAbove, as no other instance may lie between. The end check comes before the
  // dereference, because icons may be the topmost entry.
  const auto just_above = [&](Window w) {
    const auto list = Stacking();
    const auto iu = std::find(list.begin(), list.end(), icons);
    return iu != list.end() && iu + 1 != list.end() && *(iu + 1) == w;
  };
  Process& p = Start({"-m", "0"});
  const Window w = WaitForHost("QuorManager_0");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(WaitFor([&] { return just_above(w); }, 10s));
  // Stopped while the other window is raised, so that the raise is seen before ours undoes it.
  p.Signal(SIGSTOP);
  // The sync confirms that the server received the request, but the window manager acts on it in
  // its own time. The list is therefore polled until icons stands above w.
  XRaiseWindow(display_, icons);
  XSync(display_, False);
  EXPECT_TRUE(WaitFor([&] {
    const auto list = Stacking();
    const auto iu = std::find(list.begin(), list.end(), icons);
    const auto iw = std::find(list.begin(), list.end(), w);
    return iu != list.end() && iw != list.end() && iu > iw;
  }, 5s)) << "the window manager did not raise the other program's window";
  // Once resumed, the instance must notice the raise that happened while it was stopped and undo
  // it.
  p.Signal(SIGCONT);
  EXPECT_TRUE(WaitFor([&] { return just_above(w); }, 10s));
  EXPECT_EQ(p.Stop(), 0) << p.ErrorOutput();
}

TEST_F(GlimvaneRun, WithoutAnotherDesktopWindowNothingIsWritten) {
  Process& p = Start({"-m", "0"});
  ASSERT_NE(WaitForHost("QuorManager_0"), 0u);
  EXPECT_EQ(p.Stop(), 0) << p.ErrorOutput();
  // Read after the exit, so a setting saved during shutdown would be found too.
  EXPECT_EQ(SettingsText().find("OldIcnRnd"), std::string::npos);
}

TEST_F(GlimvaneRun, UnderAWindowManagerItStaysBelowAndTheExitActivatesTheCompanion) {
  ASSERT_TRUE(server_.StartWindowManager());
  Process& normal = Start({});
  const Window w = WaitForHost("QuorManager");
  ASSERT_NE(w, 0u);
  const Window companion = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 100, 100,
                                               300, 200, 0, 0, 0);
  // The class name is what sets this window apart; the second plain window gets none. That makes
  // it possible to see which of the two is activated at the end.
  std::string companion_class = "QuorWndClass";
  XClassHint hint{companion_class.data(), companion_class.data()};
  XSetClassHint(display_, companion, &hint);
  XMapWindow(display_, companion);
  const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 200, 200, 300,
                                           200, 0, 0, 0);
  XMapWindow(display_, other);
  XSync(display_, False);

  // Uses the window manager's list instead of the root's children, since managed windows may sit
  // inside frames. A window missing from the list makes the result false, so the wait also covers
  // the time until it is managed.
  auto below = [&](Window a, Window b) {
    const auto list = Stacking();
    const auto ia = std::find(list.begin(), list.end(), a);
    const auto ib = std::find(list.begin(), list.end(), b);
    return ia != list.end() && ib != list.end() && ia < ib;
  };
  EXPECT_TRUE(WaitFor([&] { return below(w, companion) && below(w, other); }));

  // A preview started by the companion program ("-l") gives it back the focus at exit.
  Process& preview = Start({"-f", scene_, "-l"});
  const Window p = WaitForHost("QuorManager_prv");
  ASSERT_NE(p, 0u);
  EXPECT_TRUE(WaitMapState(w, IsUnmapped));
  // Focus and top position go to the other window first, so finding the companion active later
  // must come from the preview's exit.
  XSetInputFocus(display_, other, RevertToPointerRoot, CurrentTime);
  XRaiseWindow(display_, other);
  XSync(display_, False);
  EXPECT_EQ(preview.Stop(), 0) << preview.ErrorOutput();
  EXPECT_TRUE(WaitFor([&] {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, DefaultRootWindow(display_),
                       XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                       XA_WINDOW, &actual, &format, &n, &after, &data);
    // The property holds one window id, again delivered as an unsigned long. It is polled because
    // the window manager updates it after the process has asked for the change.
    const bool active = data != nullptr && n == 1 &&
                        *reinterpret_cast<unsigned long*>(data) == companion;
    if (data != nullptr) XFree(data);
    return active;
  }));
  EXPECT_TRUE(WaitMapState(w, IsViewable));
  // Being mapped again must not bring the window to the front, so the order is checked a second
  // time after the resume.
  EXPECT_TRUE(WaitFor([&] { return below(w, companion) && below(w, other); }))
      << "resumed, still under the normal windows";
  EXPECT_TRUE(normal.Running());
}

// What a window shows, told apart by colour: the two bundled demo scenes (a green meadow, a
// grey-blue water drop) and anything else (the black built-in scene while loading).
enum class Shows { kOther, kMeadow, kWater };

TEST_F(GlimvaneRun, NormalInstanceRotatesTheDemoPlaylistAndPlaysItsMusic) {
  SetMonitors({{"xrandr", "--setmonitor", "A", "640/169x400/106+0+0", "screen"}});
  {
    // Opening the file this way discards what SetUp wrote, leaving a playlist of two real scenes
    // for monitor 0. The inner block closes the stream before the process starts.
    std::ofstream settings(home_.File("config/Tessavo/Glimvane.ini"));
    settings << "[Monitor0]\nplaytime=3\nMute=0\nSoundVolume=100\n"
             << "PlayList\\File000=" GLIMVANE_SOURCE_DIR "/resources/scenes/demo.zeq\n"
             << "PlayList\\File001=" GLIMVANE_SOURCE_DIR "/resources/scenes/demo2.zeq\n";
  }
  const std::string audio = home_.File("mixed.raw");
  std::vector<std::string> argv = {GLIMVANE_BINARY_DIR "/app/glimvane", "-m", "0"};
  // Built by hand because Start takes no extra environment. SDL's disk driver writes the mixed
  // sound to a file in place of a sound device, which lets the test inspect it at the end.
  instances_.push_back(std::make_unique<Process>(
      argv, server_.Env({{"XDG_CONFIG_HOME", home_.File("config")},
                         {"XDG_RUNTIME_DIR", home_.Path()},
                         {"HOME", home_.Path()},
                         {"SDL_AUDIODRIVER", "disk"},
                         {"SDL_DISKAUDIOFILE", audio},
                         {"LSAN_OPTIONS", "suppressions=" GLIMVANE_SOURCE_DIR
                                          "/tests/lsan.supp:print_suppressions=0"}})));
  Process& p = *instances_.back();
  const Window w = WaitForHost("QuorManager_0");
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(WaitMapState(w, IsViewable));

  // The mean colour of a grid over the window.
  const auto shows = [&] {
    const Box box = Geometry(w);
    // Captured from the root, so it holds what is visible on the screen at that place. A failed
    // capture counts as kOther and the next poll tries again.
    XImage* shot = XGetImage(display_, DefaultRootWindow(display_), box.x, box.y,
                             static_cast<unsigned>(box.width), static_cast<unsigned>(box.height),
                             AllPlanes, ZPixmap);
    if (shot == nullptr) return Shows::kOther;
    long sum[3] = {0, 0, 0}, n = 0;
    // Samples the centre of every 8 by 8 block: 80 columns and 50 rows, or 4000 pixels, at 640 by
    // 400.
    for (int y = 4; y < box.height; y += 8) {
      for (int x = 4; x < box.width; x += 8, ++n) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        sum[0] += static_cast<long>((pixel >> 16) & 0xFF);
        sum[1] += static_cast<long>((pixel >> 8) & 0xFF);
        sum[2] += static_cast<long>(pixel & 0xFF);
      }
    }
    XDestroyImage(shot);
    const long g = sum[1] / n, b = sum[2] / n;
    // The meadow passes with 135 > 67 + 40. The water fails that with 185 against 245, then passes
    // the next test with 205 > 190 and 205 > 120. Black fails both and is kOther.
    if (g > b + 40) return Shows::kMeadow;  // about (113, 135, 67)
    if (b > g + 5 && b > 120) return Shows::kWater;  // about (155, 185, 205)
    return Shows::kOther;
  };
  // Every change of picture, in order: the first entry, the second, then the first again.
  std::vector<Shows> seen;
  EXPECT_TRUE(WaitFor([&] {
    const Shows now = shows();
    // Stores a picture when it differs from the last one stored. Loading phases are ignored, so
    // meadow, black, meadow counts as one entry and not as a change.
    if (now != Shows::kOther && (seen.empty() || seen.back() != now)) seen.push_back(now);
    return seen.size() >= 3;
  }, 60s)) << seen.size() << " pictures seen";
  // The third picture has to be the meadow again, which shows that the playlist starts over after
  // its last entry.
  EXPECT_EQ(seen, (std::vector<Shows>{Shows::kMeadow, Shows::kWater, Shows::kMeadow}));
  EXPECT_NE(SettingsText().find("last_wallpaper="), std::string::npos) << SettingsText();
  // The process has to end before the sound file is read, so that its output is complete.
  EXPECT_EQ(p.Stop(), 0) << p.ErrorOutput();

  // The scenes' music reached the sound device: the mix is not silent.
  std::ifstream in(audio, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  int peak = 0;
  // Samples are 16 bits with the low byte first, and an odd last byte is left out. The unsigned
  // casts keep the low byte's sign from spreading: bytes 0x10 and 0xF0 form 0xF010, which is -4080
  // and gives a peak of 4080.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                (static_cast<uint8_t>(bytes[i + 1]) << 8));
    // Widened to int first, because the magnitude of -32768 does not fit into 16 bits.
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  EXPECT_GT(peak, 4000) << bytes.size() << " bytes mixed";
}

}  // namespace
