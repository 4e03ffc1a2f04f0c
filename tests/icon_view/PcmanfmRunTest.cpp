// The program beside Debian's pcmanfm: pcmanfm draws the desktop on a prepared profile, a
// normal instance of the first monitor goes above it in the icon-view mode and shows the same
// icons at pcmanfm's places; a move of ours reaches pcmanfm, which shows it at its next start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestFiles.h"
#include "XServer.h"

// Xlib's macros last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

using testing_x11::Process;
using testing_x11::WaitFor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using icon_view_test::ReadAll;
using icon_view_test::WriteAll;



class BesidePcmanfm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Ok());
    ASSERT_TRUE(server_.StartWindowManager());
    display_ = XOpenDisplay(server_.Display().c_str());
    ASSERT_NE(display_, nullptr);
    const std::string home = home_.Path();
    WriteAll(home + "/Desktop/a", "hello\n");
    WriteAll(home + "/Desktop/b", "hello\n");
    WriteAll(home + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    // A profile with its own settings group: without one pcmanfm writes a fresh file at its
    // first start and forgets the places.
    WriteAll(items_, "[*]\nwallpaper_mode=color\ndesktop_bg=#000000\ndesktop_fg=#ffffff\n"
                     "desktop_shadow=#000000\n\n[a]\nx=20\ny=30\n\n[b]\nx=20\ny=120\n");
    // A playlist entry that is no scene: the black built-in scene stays.
    WriteAll(home + "/config/Tessavo/Glimvane.ini",
             "[Monitor0]\nMute=1\nPlayList\\File000=" + home + "/none.zeq\n");
    env_ = server_.Env({{"HOME", home},
                        {"XDG_CONFIG_HOME", home + "/config"},
                        {"XDG_DATA_HOME", home + "/data"},
                        {"XDG_CACHE_HOME", home + "/cache"},
                        {"XDG_STATE_HOME", home + "/state"},
                        {"XDG_RUNTIME_DIR", home},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"LSAN_OPTIONS", "suppressions=" GLIMVANE_SOURCE_DIR
                                         "/tests/lsan.supp:print_suppressions=0"}});
  }
  void TearDown() override {
    glimvane_ = Process();
    pcmanfm_ = Process();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void StartPcmanfm() {
    pcmanfm_ = Process({"pcmanfm", "--desktop", "--profile", "test"}, env_);
    ASSERT_TRUE(WaitFor([&] { return IconColumn(54) >= 0; }, 20s)) << pcmanfm_.ErrorOutput();
  }

  // The leftmost lit pixel in the band of rows around `y` on the screen's left part, or -1.
  int IconColumn(int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, y - 10, 400, 20,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int found = -1;
    for (int x = 0; x < 400 && found < 0; ++x) {
      for (int row = 0; row < 20; ++row) {
        if ((XGetPixel(image, x, row) & 0xFFFFFF) > 0x202020) {
          found = x;
          break;
        }
      }
    }
    XDestroyImage(image);
    return found;
  }

  // Our host window lies above pcmanfm's desktop window and takes input.
  bool OursAboveAndInteractive() {
    const Window ours = XGetSelectionOwner(
        display_, XInternAtom(display_, "_GLIMVANE_HOST_QuorManager_0", False));
    if (ours == 0) return false;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display_, ours, ShapeInput, &count, &ordering);
    if (rects != nullptr) XFree(rects);
    if (count == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, DefaultRootWindow(display_),
                       XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False), 0, 1024, False,
                       XA_WINDOW, &type, &format, &n, &after, &data);
    int ourPlace = -1, theirPlace = -1;
    for (unsigned long i = 0; data != nullptr && i < n; ++i) {
      const Window w = reinterpret_cast<unsigned long*>(data)[i];
      XClassHint hint{};
      if (w == ours) ourPlace = static_cast<int>(i);
      if (XGetClassHint(display_, w, &hint) != 0) {
        if (hint.res_name != nullptr && std::string(hint.res_name) == "pcmanfm") {
          theirPlace = static_cast<int>(i);
        }
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
      }
    }
    if (data != nullptr) XFree(data);
    return ourPlace > theirPlace && theirPlace >= 0;
  }

  testing_x11::XServer server_;
  testing_x11::TempDir home_;
  std::string items_ = home_.Path() + "/config/pcmanfm/test/desktop-items-0.conf";
  std::string store_ = home_.Path() + "/state/glimvane/desktop-icons.json";
  std::map<std::string, std::string> env_;
  Display* display_ = nullptr;
  Process pcmanfm_;
  Process glimvane_;
};

TEST_F(BesidePcmanfm, OurIconsSitAtItsPlacesAndAMoveReachesItsNextStart) {
  if (std::system("command -v pcmanfm >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pcmanfm";
  StartPcmanfm();
  const int before = IconColumn(54);  // a's icon, drawn by pcmanfm
  ASSERT_GE(before, 0);

  glimvane_ = Process({GLIMVANE_BINARY_DIR "/app/glimvane", "-m", "0"}, env_);
  // Ours: a and b where pcmanfm keeps them, drawn over the black scene that covers pcmanfm's.
  ASSERT_TRUE(WaitFor([&] {
    const std::string text = ReadAll(store_);
    return text.find("\"a\": {\n            \"x\": 20,\n            \"y\": 30") != std::string::npos &&
           text.find("\"b\": {\n            \"x\": 20,\n            \"y\": 120") != std::string::npos;
  }, 30s)) << ReadAll(store_) << glimvane_.ErrorOutput();
  ASSERT_TRUE(WaitFor([&] { return std::abs(IconColumn(54) - before) <= 2; }, 20s))
      << IconColumn(54) << " vs " << before;

  ASSERT_TRUE(WaitFor([&] { return OursAboveAndInteractive(); }, 20s));

  // Drag a by 100 pixels.
  const std::string x = std::to_string(20 + 58), y = std::to_string(30 + 24);
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", x, y, "mousedown", "1"}), 0);
  for (int step = 1; step <= 5; ++step) {
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(server_.Run({"xdotool", "mousemove", std::to_string(78 + 20 * step), y}), 0);
  }
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(server_.Run({"xdotool", "mouseup", "1"}), 0);
  ASSERT_TRUE(WaitFor([&] { return ReadAll(items_).find("[a]\nx=120\ny=30\n") != std::string::npos; },
                      15s))
      << ReadAll(items_) << "\nours:\n" << ReadAll(store_) << glimvane_.ErrorOutput();
  EXPECT_TRUE(WaitFor([&] { return std::abs(IconColumn(54) - (before + 100)) <= 2; }, 10s));

  // pcmanfm shows the move at its next start.
  glimvane_.Stop();
  pcmanfm_.Stop(std::chrono::milliseconds(3000));
  StartPcmanfm();
  EXPECT_TRUE(WaitFor([&] { return std::abs(IconColumn(54) - (before + 100)) <= 2; }, 20s))
      << IconColumn(54) << " vs " << before + 100;
}

}  // namespace
