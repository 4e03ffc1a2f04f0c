// The glimvane executable with a real tray host (trayer) on a private X server: the icon docks,
// its menu opens on a click, and the menu's Exit ends the program normally; the same for the
// Pause item followed by Exit. A preview instance shows no icon but its Exit Preview dialog,
// which ends the preview and gives the desktop back to the normal instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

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

// Windows come and go while the test walks the tree (balloon, menu): a request on one that has
// just gone fails, and that is no error of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class TrayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ok()) << "Xvfb did not start";
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(server_.Display().c_str());
    ASSERT_NE(display_, nullptr);
    std::filesystem::create_directories(home_.File("config/Tessavo"));
    std::ofstream(home_.File("config/Tessavo/Glimvane.ini"))
        << "[Monitor0]\nplaytime=2\nPlayList\\File000=" << home_.File("a.zeq")
        << "\nPlayList\\File001=" << home_.File("b.zeq") << "\n";
  }
  void TearDown() override {
    glimvane_.reset();
    trayer_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void StartTrayer() {
    trayer_ = std::make_unique<Process>(
        std::vector<std::string>{"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                 "request", "--height", "32", "--SetDockType", "true",
                                 "--transparent", "false"},
        server_.Env());
    ASSERT_TRUE(WaitFor([&] { return Find(DefaultRootWindow(display_), [&](Window w) {
                                return ClassIs(w, "trayer");
                              }) != 0; }, 10s))
        << "trayer did not start";
  }
  std::unique_ptr<Process> Launch(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {GLIMVANE_BINARY_DIR "/app/glimvane"};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Process>(
        argv, server_.Env({{"XDG_CONFIG_HOME", home_.File("config")},
                           {"XDG_RUNTIME_DIR", home_.Path()},
                           {"HOME", home_.Path()},
                           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
                           {"LSAN_OPTIONS", "suppressions=" GLIMVANE_SOURCE_DIR
                                            "/tests/lsan.supp:print_suppressions=0"}}));
  }
  void StartGlimvane(const std::vector<std::string>& args) {
    glimvane_ = Launch(args);
    ASSERT_TRUE(glimvane_->Started());
  }

  bool ClassIs(Window w, const char* name) const {
    XClassHint hint{};
    if (XGetClassHint(display_, w, &hint) == 0) return false;
    const bool same = (hint.res_name != nullptr && std::string(hint.res_name) == name) ||
                      (hint.res_class != nullptr && std::string(hint.res_class) == name);
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return same;
  }
  long Pid(Window w) const {
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return pid;
  }
  // The first window below `root` (depth first) that `match` accepts, or 0.
  Window Find(Window root, const std::function<bool(Window)>& match) const {
    Window parent = 0, top = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, root, &top, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      if (match(children[i])) found = children[i];
      else found = Find(children[i], match);
    }
    if (children != nullptr) XFree(children);
    return found;
  }
  // Our icon window, embedded in trayer's panel (a window of ours below a non-root parent).
  Window DockedIcon() const { return DockedIcon(glimvane_->Pid()); }
  Window DockedIcon(long pid) const {
    const Window root = DefaultRootWindow(display_);
    return Find(root, [&](Window w) {
      if (Pid(w) != pid) return false;
      Window r = 0, parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display_, w, &r, &parent, &children, &count) == 0) return false;
      if (children != nullptr) XFree(children);
      return parent != root && Find(root, [&](Window p) {
        return ClassIs(p, "trayer") && Find(p, [&](Window c) { return c == w; }) != 0;
      }) != 0;
    });
  }
  bool IsTooltip(Window w) const {
    const Atom type_atom = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, w, type_atom, 0, 16, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == tooltip;
    }
    if (data != nullptr) XFree(data);
    return found;
  }
  // The centre of `w` in root coordinates.
  std::pair<int, int> Centre(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), a.width / 2, a.height / 2,
                          &x, &y, &child);
    return {x, y};
  }
  // A mapped popup of ours that is no tray icon and no balloon: the menu.
  Window OurPopup(Window not_this) const {
    const long pid = glimvane_->Pid();
    return Find(DefaultRootWindow(display_), [&](Window w) {
      if (w == not_this || Pid(w) != pid) return false;
      XWindowAttributes a{};
      if (XGetWindowAttributes(display_, w, &a) == 0 || a.map_state != IsViewable) return false;
      return a.override_redirect == True && !IsTooltip(w);
    });
  }

  // A mapped top-level window of process `pid` that is not its host window (class `host`).
  Window OwnTopLevel(long pid, const char* host) const {
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &r, &parent, &children, &count) == 0)
      return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XWindowAttributes a{};
      if (Pid(children[i]) == pid && !ClassIs(children[i], host) &&
          XGetWindowAttributes(display_, children[i], &a) != 0 && a.map_state == IsViewable &&
          a.override_redirect == False)
        found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  XServer server_{"1280x800x24"};
  TempDir home_;
  Display* display_ = nullptr;
  std::unique_ptr<Process> trayer_;
  std::unique_ptr<Process> glimvane_;
};

TEST_F(TrayRun, IconDocksAndMenuExitEndsTheProgram) {
  StartTrayer();
  StartGlimvane({"-m", "0"});
  Window icon = 0;
  ASSERT_TRUE(WaitFor([&] { return (icon = DockedIcon()) != 0; }, 20s)) << "icon not docked";
  // Right click, then Pause (third item); then a left click and Exit (sixth).
  // The start balloon may lie over the icon; a click on it only closes it, so click again.
  // The icon's place is taken at each click: the panel moves it when it grows to fit the icon,
  // which may happen after the icon is already docked (a click at the old place misses).
  const auto open_menu = [&](const char* button) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const auto [x, y] = Centre(icon);
      server_.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click",
                   button});
      if (WaitFor([&] { return OurPopup(icon) != 0; }, 2s)) return true;
    }
    return false;
  };
  ASSERT_TRUE(open_menu("3")) << "no menu";
  server_.Run({"xdotool", "key", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(WaitFor([&] { return OurPopup(icon) == 0; }, 10s));
  EXPECT_TRUE(glimvane_->Running());
  ASSERT_TRUE(open_menu("1")) << "no menu the second time";
  server_.Run({"xdotool", "key", "Up", "Return"});
  const std::optional<int> code = glimvane_->Wait(20s);
  ASSERT_TRUE(code.has_value()) << "Exit did not end the program";
  EXPECT_EQ(*code, 0);
}

// A preview suspends the normal instance (its icon goes), shows no icon of its own but the Exit
// Preview dialog, centred across and one height of its own above the bottom; Enter on it ends the
// preview, and the normal instance comes back with its icon.
TEST_F(TrayRun, PreviewDialogEndsThePreviewAndTheNormalInstanceReturns) {
  StartTrayer();
  StartGlimvane({"-m", "0"});
  const long normal = glimvane_->Pid();
  ASSERT_TRUE(WaitFor([&] { return DockedIcon(normal) != 0; }, 20s)) << "icon not docked";

  std::unique_ptr<Process> preview =
      Launch({"-m", "0", "-f", GLIMVANE_SOURCE_DIR "/resources/scenes/demo.zeq"});
  ASSERT_TRUE(preview->Started());
  Window dialog = 0;
  const auto dialog_shown = [&] {
    return (dialog = OwnTopLevel(preview->Pid(), "QuorManager_prv_0")) != 0;
  };
  ASSERT_TRUE(WaitFor(dialog_shown, 20s)) << "no dialog";
  EXPECT_TRUE(WaitFor([&] { return DockedIcon(normal) == 0; }, 10s)) << "suspended: no icon";
  EXPECT_EQ(DockedIcon(preview->Pid()), 0u);
  XWindowAttributes a{};
  ASSERT_NE(XGetWindowAttributes(display_, dialog, &a), 0);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, dialog, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  EXPECT_NEAR(x, (1280 - a.width) / 2, 1);
  EXPECT_NEAR(y, 800 - 2 * a.height, 1);  // 3 * top - bottom of the centred dialog

  server_.Run({"xdotool", "windowfocus", "--sync", std::to_string(dialog), "key", "Return"});
  const std::optional<int> code = preview->Wait(20s);
  ASSERT_TRUE(code.has_value()) << "Enter did not end the preview";
  EXPECT_EQ(*code, 0);
  EXPECT_TRUE(WaitFor([&] { return DockedIcon(normal) != 0; }, 20s)) << "resumed: icon again";
  EXPECT_TRUE(glimvane_->Running());
}

}  // namespace
