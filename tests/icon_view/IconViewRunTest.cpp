// The icon view in this process on a private X server under openbox: a host window that takes
// input, temporary XDG folders, a stand-in for pcmanfm's desktop window with a hand-written
// desktop-items file, and a host that records the pictures the view hands the player.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestFiles.h"
#include "XServer.h"
#include "host/desktop/IconListView.h"
#include "host/desktop/VQ_Desktop.h"
#include "platform/desktop/DesktopConnection.h"

// Xlib's macros (None, Bool, Status) last, after Qt and the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace {

namespace fs = std::filesystem;
using icon_view_test::ReadAll;
using icon_view_test::WriteAll;
using desktop::Point;
using platform::InputEvent;

testing_x11::XServer* g_server = nullptr;
std::string g_home;
std::string g_opened;  // what the default application writes its argument to



class RecordingHost : public desktop::IconViewHost {
 public:
  struct Picture {
    std::vector<uint8_t> bits;
    uint32_t width = 0, height = 0;
    platform::Rect bounds;
  };

  platform::Rect hostRect{0, 0, 1920, 1080};
  std::vector<desktop::ServedMonitor> monitors{{0, {0, 0, 1920, 1080}}};
  bool places = true;
  desktop::OtherDesktop other;
  platform::DesktopConnection* connection = nullptr;
  platform::HostWindow* window = nullptr;
  std::vector<Picture> pictures;
  int frames = 0;

  platform::Rect HostRect() const override { return hostRect; }
  std::vector<desktop::ServedMonitor> Monitors() const override { return monitors; }
  bool PlacesNewIcons() const override { return places; }
  desktop::OtherDesktop FindOtherDesktop() override { return other; }
  bool IsWindowViewable(platform::WindowId w) override {
    return connection == nullptr || connection->IsWindowViewable(w);
  }
  void SetInteractive(bool on) override {
    if (window != nullptr) window->SetInteractive(on);
  }
  void UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width, uint32_t height,
                         const platform::Rect& bounds) override {
    pictures.push_back(Picture{std::move(bits), width, height, bounds});
  }
  void RenderFrame() override { ++frames; }
  void Log(bool, const std::string& text) override { logs += text + "\n"; }
  std::string logs;

  // Counts of key-coloured and other pixels of the last picture; every alpha-0 pixel must be
  // the key colour.
  bool LastIsAllKey() const {
    if (pictures.empty()) return false;
    const auto& bits = pictures.back().bits;
    for (size_t i = 0; i < bits.size(); i += 4) {
      if (bits[i] != 1 || bits[i + 1] != 1 || bits[i + 2] != 1 || bits[i + 3] != 0) return false;
    }
    return true;
  }
};

class Sink : public platform::HostEventSink {
 public:
  explicit Sink(desktop::VQ_Desktop& view) : view_(view) {}
  void OnHostMessage(const platform::HostEvent&) override {}
  void OnInput(const InputEvent& e) override { view_.OnInput(e); }

 private:
  desktop::VQ_Desktop& view_;
};

constexpr const char* kItems =
    "# pcmanfm's own file\n[*]\nwallpaper_mode=color\ndesktop_bg=#000000\n\n"
    "[a]\nx=20\ny=30\n\n[b]\nx=20\ny=120\n\n[elsewhere]\nx=900\ny=700\n";

class IconView : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    const std::string id = std::to_string(++n);
    folder_ = g_home + "/desktop-" + id;
    store_ = g_home + "/state-" + id + "/desktop-icons.json";
    profile_ = "p" + id;
    items_ = g_home + "/config/pcmanfm/" + profile_ + "/desktop-items-0.conf";
    fs::create_directories(folder_);
    display_ = XOpenDisplay(g_server->Display().c_str());
    // A process whose command line names the profile, as pcmanfm's does.
    // (A compound command, so that the shell stays: a lone one it would replace by sleep.)
    owner_ = testing_x11::Process({"sh", "-c", "sleep 300; :", "pcmanfm", "--desktop", "--profile",
                                   profile_},
                                  {});
    ASSERT_TRUE(testing_x11::WaitFor([&] {  // until the child has become that program
      return ReadAll("/proc/" + std::to_string(owner_.Pid()) + "/cmdline").find(profile_) !=
             std::string::npos;
    }));
    fake_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1920, 1080, 0, 0, 0);
    char name[] = "pcmanfm", klass[] = "Pcmanfm";
    XClassHint hint{name, klass};
    XSetClassHint(display_, fake_, &hint);
    const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display_, fake_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    const long pid = owner_.Pid();
    XChangeProperty(display_, fake_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display_, fake_);
    XSync(display_, False);
    host_.other = {static_cast<platform::WindowId>(fake_), "Pcmanfm", owner_.Pid()};
    // Our host window just above it, as the icon-view mode puts it.
    connection_ = platform::DesktopConnection::Open(g_server->Display().c_str());
    ASSERT_TRUE(connection_);
    window_ = connection_->CreateHostWindow({"QuorManager_0", {0, 0, 1920, 1080}});
    ASSERT_TRUE(window_);
    window_->Show();
    host_.connection = connection_.get();
    host_.window = window_.get();
    ASSERT_TRUE(testing_x11::WaitFor([&] { return connection_->IsWindowViewable(fake_); }));
    window_->SetStackAbove(static_cast<platform::WindowId>(fake_));
    window_->Show();
    ASSERT_TRUE(testing_x11::WaitFor([&] { return connection_->IsWindowViewable(window_->Id()); }));
  }

  void TearDown() override {
    view_.Detach();
    window_.reset();
    connection_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  void Touch(const std::string& name, const std::string& text = "hello\n") {
    WriteAll(folder_ + "/" + name, text);
  }

  void Attach() {
    ASSERT_TRUE(view_.Attach(host_, folder_, store_));
    ASSERT_TRUE(Pump([&] { return view_.Loaded() && view_.Sync() ; }));
  }

  // Runs the event loop and the view's per-tick check until `done` holds.
  template <class F>
  bool Pump(F done, int ms = 8000) {
    Sink sink(view_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      connection_->Dispatch(sink);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      view_.Sync();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The middle of the icon's cell in the view.
  QPoint Centre(const std::string& name) {
    const auto p = view_.ShownPosition(name);
    EXPECT_TRUE(p.has_value()) << name;
    if (!p) return {};
    return QPoint(p->x + 58, p->y + 24);
  }

  void Mouse(InputEvent::Kind kind, QPoint at, uint32_t button, uint32_t state = 0) {
    InputEvent e;
    e.kind = kind;
    e.window = window_->Id();
    e.x = e.rootX = at.x();
    e.y = e.rootY = at.y();
    e.button = button;
    e.state = state;
    e.time = time_ += 40;
    view_.OnInput(e);
    QCoreApplication::processEvents();
  }
  // `alone`: long after any earlier press, so never the second half of a double-click.
  void Click(QPoint at, uint32_t state = 0, uint32_t button = 1, bool alone = true) {
    if (alone) time_ += 1000;
    Mouse(InputEvent::Kind::kButtonPress, at, button, state);
    Mouse(InputEvent::Kind::kButtonRelease, at, button, state | (InputEvent::kButton1 << (button - 1)));
  }
  void DoubleClick(QPoint at) {
    Click(at);
    Click(at, 0, 1, false);
  }
  void Key(uint32_t keysym, const std::string& text = "", uint32_t state = 0) {
    for (auto kind : {InputEvent::Kind::kKeyPress, InputEvent::Kind::kKeyRelease}) {
      InputEvent e;
      e.kind = kind;
      e.window = window_->Id();
      e.keysym = keysym;
      e.text = text;
      e.state = state;
      e.time = time_ += 30;
      view_.OnInput(e);
      QCoreApplication::processEvents();
    }
  }
  void Type(const std::string& text) {
    for (char c : text) Key(static_cast<uint32_t>(c), std::string(1, c));
  }
  // Drags from `from` by `delta` in a few steps.
  void Drag(QPoint from, QPoint delta) {
    Mouse(InputEvent::Kind::kButtonPress, from, 1);
    for (int step = 1; step <= 4; ++step) {
      Mouse(InputEvent::Kind::kMotion, from + delta * step / 4, 0, InputEvent::kButton1);
    }
    Mouse(InputEvent::Kind::kButtonRelease, from + delta, 1, InputEvent::kButton1);
  }

  // Waits for the context menu and chooses `text` in it; false when either is missing.
  bool ChooseFromMenu(const QString& text) {
    QMenu* menu = nullptr;
    if (!Pump([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); })) {
      return false;
    }
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      action->trigger();
      menu->close();
      return true;
    }
    menu->close();
    return false;
  }

  int InputRectangles() {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display_, window_->Id(), ShapeInput, &count, &ordering);
    if (rects != nullptr) XFree(rects);
    return count;
  }

  RecordingHost host_;
  desktop::VQ_Desktop view_;
  std::unique_ptr<platform::DesktopConnection> connection_;
  std::unique_ptr<platform::HostWindow> window_;
  Display* display_ = nullptr;
  Window fake_ = 0;
  testing_x11::Process owner_;
  std::string folder_, store_, profile_, items_;
  uint32_t time_ = 1000;
};

TEST_F(IconView, IconsGoWhereTheOtherProgramKeepsThemAndNewOnesIntoAFreeCell) {
  WriteAll(items_, kItems);
  Touch("a");
  Touch("b");
  Touch("c");
  Attach();
  EXPECT_EQ(view_.ShownPosition("a"), (Point{20, 30}));
  EXPECT_EQ(view_.ShownPosition("b"), (Point{20, 120}));
  // c is in no file: the first free cell of the first column, below a and b.
  EXPECT_EQ(view_.ShownPosition("c"), (Point{8, 290}));
  // Stored as ours, in root coordinates.
  EXPECT_EQ(view_.StoredPosition("a"), (Point{20, 30}));
  EXPECT_EQ(view_.StoredPosition("c"), (Point{8, 290}));
  EXPECT_TRUE(view_.IconsShown());
  EXPECT_EQ(InputRectangles(), 1) << "the whole window takes input";
  ASSERT_FALSE(host_.pictures.empty());
  EXPECT_GT(host_.frames, 0);
  const auto& picture = host_.pictures.back();
  ASSERT_EQ(picture.width, 1920u);
  ASSERT_EQ(picture.height, 1080u);
  // Every fully transparent pixel is the key colour; the icons drew opaque ones near a.
  size_t drawn = 0;
  for (size_t i = 0; i < picture.bits.size(); i += 4) {
    if (picture.bits[i + 3] == 0) {
      ASSERT_EQ(picture.bits[i] + picture.bits[i + 1] * 256 + picture.bits[i + 2] * 65536,
                0x010101) << "pixel " << i / 4;
    } else {
      ++drawn;
    }
  }
  EXPECT_GT(drawn, 1000u);
  // The labels lie in the bounds (rows from the top; the picture is stored bottom-up).
  EXPECT_LT(picture.bounds.left, 78);
  EXPECT_GE(picture.bounds.bottom, 290 + 48);
}

TEST_F(IconView, AnInstanceShowsTheIconsOfItsOwnMonitorOnly) {
  WriteAll(items_, kItems);
  WriteAll(g_home + "/config/pcmanfm/" + profile_ + "/desktop-items-1.conf", "[c]\nx=20\ny=30\n");
  Touch("a");
  Touch("b");
  Touch("c");
  Touch("d");
  host_.hostRect = {1920, 0, 3840, 1080};
  host_.monitors = {{1, {1920, 0, 3840, 1080}}};
  host_.places = false;
  Attach();
  EXPECT_EQ(view_.ShownPosition("c"), (Point{20, 30}));
  EXPECT_EQ(view_.StoredPosition("c"), (Point{1940, 30}));
  EXPECT_FALSE(view_.ShownPosition("a"));
  EXPECT_FALSE(view_.ShownPosition("b"));
  // d is in no file: the first monitor's instance places it, not this one.
  EXPECT_FALSE(view_.ShownPosition("d"));
  EXPECT_FALSE(view_.StoredPosition("d"));
}

TEST_F(IconView, DraggingTwoSelectedIconsMovesBothAndHandsThemBack) {
  WriteAll(items_, kItems);
  Touch("a");
  Touch("b");
  Attach();
  Click(Centre("a"));
  Click(Centre("b"), InputEvent::kControl);
  Drag(Centre("a"), QPoint(100, 0));
  ASSERT_TRUE(Pump([&] { return view_.StoredPosition("a") == Point{120, 30}; }));
  EXPECT_EQ(view_.StoredPosition("b"), (Point{120, 120}));
  EXPECT_EQ(view_.ShownPosition("b"), (Point{120, 120}));
  const std::string text = ReadAll(items_);
  EXPECT_NE(text.find("[a]\nx=120\ny=30\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[b]\nx=120\ny=120\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# pcmanfm's own file\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[*]\nwallpaper_mode=color\ndesktop_bg=#000000\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("[elsewhere]\nx=900\ny=700\n"), std::string::npos) << text;

  // A drag that ends where it began stores nothing, and does not join the next drag.
  const std::string stored = ReadAll(store_);
  const QPoint a = Centre("a");
  Mouse(InputEvent::Kind::kButtonPress, a, 1);
  Mouse(InputEvent::Kind::kMotion, a + QPoint(40, 0), 0, InputEvent::kButton1);
  Mouse(InputEvent::Kind::kMotion, a, 0, InputEvent::kButton1);
  Mouse(InputEvent::Kind::kButtonRelease, a, 1, InputEvent::kButton1);
  Pump([] { return false; }, 300);
  EXPECT_EQ(ReadAll(store_), stored);
  EXPECT_EQ(ReadAll(items_), text);
  Click(Centre("b"));  // only b selected now
  Drag(Centre("b"), QPoint(0, 200));
  ASSERT_TRUE(Pump([&] { return view_.StoredPosition("b") == Point{120, 320}; }));
  EXPECT_EQ(view_.StoredPosition("a"), (Point{120, 30}));
  // Past the window's edge: the icon stops where its cell still fits.
  Drag(Centre("b"), QPoint(-500, 2000));
  ASSERT_TRUE(Pump([&] { return view_.StoredPosition("b") == Point{0, 1080 - 94}; }));
}

TEST_F(IconView, EscapeCancelsAMoveAndTheIconsGoBack) {
  WriteAll(items_, kItems);
  Touch("a");
  Attach();
  const std::string stored = ReadAll(store_);
  const QPoint a = Centre("a");
  Mouse(InputEvent::Kind::kButtonPress, a, 1);
  for (int step = 1; step <= 4; ++step) {
    Mouse(InputEvent::Kind::kMotion, a + QPoint(30 * step, 0), 0, InputEvent::kButton1);
  }
  ASSERT_EQ(view_.ShownPosition("a"), (Point{140, 30})) << "the icon follows the pointer";
  Key(XKB_KEY_Escape);
  Mouse(InputEvent::Kind::kButtonRelease, a + QPoint(120, 0), 1, InputEvent::kButton1);
  Pump([] { return false; }, 300);
  EXPECT_EQ(view_.ShownPosition("a"), (Point{20, 30}));
  EXPECT_EQ(ReadAll(store_), stored);
}

TEST_F(IconView, RenameMovesThePositionOnlyWhenTheFileWasRenamed) {
  WriteAll(items_, kItems);
  Touch("a");
  Touch("b");
  Attach();
  // a to b: refused, both keep their places.
  Click(Centre("a"));
  Key(XKB_KEY_F2);
  Key(XKB_KEY_a, "", InputEvent::kControl);
  Type("b");
  Key(XKB_KEY_Return);
  Pump([] { return false; }, 300);
  EXPECT_TRUE(fs::exists(folder_ + "/a"));
  EXPECT_EQ(ReadAll(folder_ + "/b"), "hello\n");
  EXPECT_EQ(view_.StoredPosition("a"), (Point{20, 30}));
  EXPECT_EQ(view_.StoredPosition("b"), (Point{20, 120}));
  // a to d: the entry follows, here and in the other program's file.
  Click(Centre("a"));
  Key(XKB_KEY_F2);
  Key(XKB_KEY_a, "", InputEvent::kControl);
  Type("d");
  Key(XKB_KEY_Return);
  ASSERT_TRUE(Pump([&] { return view_.StoredPosition("d").has_value(); }));
  EXPECT_TRUE(fs::exists(folder_ + "/d"));
  EXPECT_EQ(view_.StoredPosition("d"), (Point{20, 30}));
  EXPECT_FALSE(view_.StoredPosition("a"));
  ASSERT_TRUE(Pump([&] { return view_.ShownPosition("d") == Point{20, 30}; }));
  const std::string text = ReadAll(items_);
  EXPECT_NE(text.find("[d]\nx=20\ny=30\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("[a]"), std::string::npos) << text;
}

TEST_F(IconView, LaunchersOfOneNameKeepTwoPlacesAndOnlyTheTrustedOneRuns) {
  const std::string ran = g_home + "/ran-" + profile_;
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Editor\nIcon=accessories-text-editor\n"
                            "Exec=sh -c \"echo ran >> " + ran + "\"\n";
  WriteAll(folder_ + "/e1.desktop", entry, 0755);
  WriteAll(folder_ + "/e2.desktop", entry, 0644);
  Attach();
  const auto p1 = view_.StoredPosition("e1.desktop");
  const auto p2 = view_.StoredPosition("e2.desktop");
  ASSERT_TRUE(p1 && p2);
  EXPECT_NE(*p1, *p2);
  auto* model = view_.View()->model();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(model->data(model->index(i, 0, view_.View()->rootIndex())).toString(), "Editor");
  }
  fs::remove(g_opened);
  DoubleClick(Centre("e2.desktop"));  // not executable: opened as a file
  ASSERT_TRUE(testing_x11::WaitFor([&] {
    QCoreApplication::processEvents();
    return ReadAll(g_opened).find("e2.desktop") != std::string::npos;
  })) << host_.logs;
  DoubleClick(Centre("e1.desktop"));
  ASSERT_TRUE(testing_x11::WaitFor([&] { return ReadAll(ran) == "ran\n"; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadAll(ran), "ran\n") << "the untrusted launcher ran";
}

TEST_F(IconView, DoubleClickOnTheHostWindowOpensWithTheDefaultApplication) {
  Touch("a");
  Attach();
  fs::remove(g_opened);
  const QPoint at = Centre("a");
  // Through the X server: the host window's events, their times and the pointer.
  ASSERT_EQ(g_server->Run({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()),
                           "click", "--repeat", "2", "--delay", "80", "1"}),
            0);
  ASSERT_TRUE(Pump([&] { return ReadAll(g_opened).find(folder_ + "/a") != std::string::npos; }))
      << ReadAll(g_opened) << host_.logs;
}

TEST_F(IconView, ContextMenuMovesTheIconToTheTrash) {
  Touch("a");
  Touch("b");
  Attach();
  Mouse(InputEvent::Kind::kButtonPress, Centre("a"), 3);
  ASSERT_TRUE(ChooseFromMenu("Move to Trash"));
  ASSERT_TRUE(Pump([&] { return !fs::exists(folder_ + "/a"); }));
  EXPECT_TRUE(fs::exists(g_home + "/data/Trash/files/a"));
  EXPECT_TRUE(fs::exists(folder_ + "/b"));
  ASSERT_TRUE(Pump([&] { return !view_.ShownPosition("a"); }));
}

TEST_F(IconView, HiddenWhileTheOtherProgramsWindowIsUnmappedAndBackWhenMapped) {
  Touch("a");
  Attach();
  ASSERT_TRUE(view_.IconsShown());
  XUnmapWindow(display_, fake_);
  XSync(display_, False);
  Touch("b");
  ASSERT_TRUE(Pump([&] { return !view_.IconsShown(); }));
  EXPECT_TRUE(host_.LastIsAllKey());
  EXPECT_EQ(InputRectangles(), 0) << "clicks go through again";
  XMapWindow(display_, fake_);
  XSync(display_, False);
  // The window manager maps it in its own time; the view looks at the next change of the count.
  ASSERT_TRUE(testing_x11::WaitFor([&] { return connection_->IsWindowViewable(fake_); }));
  Touch("c");
  ASSERT_TRUE(Pump([&] { return view_.IconsShown(); }));
  ASSERT_TRUE(Pump([&] { return !host_.LastIsAllKey(); }));
  EXPECT_EQ(InputRectangles(), 1);
  EXPECT_TRUE(view_.ShownPosition("c").has_value());
}

TEST_F(IconView, EnterOpensAndDeleteTrashesTheSelection) {
  Touch("a");
  Touch("b");
  Touch("c");
  Attach();
  fs::remove(g_opened);
  Click(Centre("a"));
  Click(Centre("b"), InputEvent::kControl);
  Key(XKB_KEY_Return);
  ASSERT_TRUE(testing_x11::WaitFor([&] {
    const std::string opened = ReadAll(g_opened);
    return opened.find(folder_ + "/a\n") != std::string::npos &&
           opened.find(folder_ + "/b\n") != std::string::npos;
  })) << ReadAll(g_opened) << host_.logs;
  EXPECT_EQ(ReadAll(g_opened).find(folder_ + "/c"), std::string::npos);
  Key(XKB_KEY_Delete);
  ASSERT_TRUE(Pump([&] { return !fs::exists(folder_ + "/a") && !fs::exists(folder_ + "/b"); }));
  EXPECT_TRUE(fs::exists(folder_ + "/c"));
  EXPECT_TRUE(fs::exists(g_home + "/data/Trash/files/b"));
}

TEST_F(IconView, OpenWithOffersTheApplicationsOfTheFilesType) {
  Touch("a");
  Attach();
  fs::remove(g_opened);
  Mouse(InputEvent::Kind::kButtonPress, Centre("a"), 3);
  QMenu* menu = nullptr;
  ASSERT_TRUE(Pump([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
  QMenu* with = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == "Open With") with = action->menu();
  }
  ASSERT_NE(with, nullptr);
  QAction* writer = nullptr;
  for (QAction* action : with->actions()) {
    if (action->text() == "Writer") writer = action;
  }
  ASSERT_NE(writer, nullptr);
  writer->trigger();
  menu->close();
  ASSERT_TRUE(testing_x11::WaitFor([&] {
    return ReadAll(g_opened).find(folder_ + "/a\n") != std::string::npos;
  })) << host_.logs;
}

TEST_F(IconView, NewFolderGoesWhereTheMenuOpenedAndIsRenamedAtOnce) {
  Touch("a");
  Attach();
  const QPoint at(600, 400);
  Mouse(InputEvent::Kind::kButtonPress, at, 3);
  Mouse(InputEvent::Kind::kButtonRelease, at, 3, InputEvent::kButton3);
  ASSERT_TRUE(ChooseFromMenu("New Folder"));
  ASSERT_TRUE(Pump([&] { return view_.ShownPosition("New Folder") == Point{600, 400}; }));
  EXPECT_TRUE(fs::is_directory(folder_ + "/New Folder"));
  ASSERT_TRUE(Pump([&] { return qobject_cast<QLineEdit*>(view_.View()->focusWidget()) != nullptr; }));
  Key(XKB_KEY_a, "", InputEvent::kControl);
  Type("Work");
  Key(XKB_KEY_Return);
  ASSERT_TRUE(Pump([&] { return fs::is_directory(folder_ + "/Work"); }));
  EXPECT_EQ(view_.StoredPosition("Work"), (Point{600, 400}));
}

TEST_F(IconView, AnEmptyDesktopStillTakesInputForItsMenu) {
  ASSERT_TRUE(view_.Attach(host_, folder_, store_));
  ASSERT_TRUE(Pump([&] { return view_.IconsShown(); }));
  EXPECT_EQ(InputRectangles(), 1);
  Mouse(InputEvent::Kind::kButtonPress, QPoint(300, 300), 3);
  ASSERT_TRUE(ChooseFromMenu("New Folder"));
  ASSERT_TRUE(Pump([&] { return view_.ShownPosition("New Folder") == Point{300, 300}; }));
}

TEST_F(IconView, CtrlWheelZoomsAndTheIconsKeepTheirPlaces) {
  WriteAll(items_, kItems);
  Touch("a");
  Attach();
  ASSERT_EQ(view_.IconSize(), 48);
  auto wheel = [&](uint32_t button) {
    Mouse(InputEvent::Kind::kButtonPress, QPoint(700, 500), button, InputEvent::kControl);
    Mouse(InputEvent::Kind::kButtonRelease, QPoint(700, 500), button, InputEvent::kControl);
  };
  wheel(4);
  EXPECT_EQ(view_.IconSize(), 64);
  wheel(5);
  wheel(5);
  EXPECT_EQ(view_.IconSize(), 32);
  ASSERT_TRUE(Pump([&] { return view_.ShownPosition("a") == Point{20, 30}; }));
  Mouse(InputEvent::Kind::kButtonPress, QPoint(700, 500), 4);  // without Ctrl: nothing
  EXPECT_EQ(view_.IconSize(), 32);
}

TEST_F(IconView, PlacesAnotherInstanceStoresShowAtOnce) {
  Touch("a");
  Attach();
  desktop::IconPositionStore other(store_);
  ASSERT_TRUE(other.Update({{"a", {500, 300}}}));
  ASSERT_TRUE(Pump([&] { return view_.ShownPosition("a") == Point{500, 300}; }));
}

TEST(HostWindowInput, ClicksReachTheRootUnlessTheWindowIsInteractive) {
  testing_x11::XServer server;  // no window manager: the root's clicks are ours to see
  ASSERT_TRUE(server.Ok());
  auto connection = platform::DesktopConnection::Open(server.Display().c_str());
  ASSERT_TRUE(connection);
  auto window = connection->CreateHostWindow({"QuorManager_0", {0, 0, 1920, 1080}});
  ASSERT_TRUE(window);
  window->Show();
  Display* display = XOpenDisplay(server.Display().c_str());
  XSelectInput(display, DefaultRootWindow(display), ButtonPressMask);
  XSync(display, False);
  struct Inputs : platform::HostEventSink {
    int presses = 0;
    void OnHostMessage(const platform::HostEvent&) override {}
    void OnInput(const InputEvent& e) override { presses += e.kind == InputEvent::Kind::kButtonPress; }
  } inputs;
  auto rootPressed = [&] {
    XEvent event;
    return XCheckTypedEvent(display, ButtonPress, &event) != 0;
  };
  ASSERT_EQ(server.Run({"xdotool", "mousemove", "300", "300", "click", "1"}), 0);
  EXPECT_TRUE(testing_x11::WaitFor(rootPressed)) << "a normal instance lets clicks through";
  window->SetInteractive(true);
  ASSERT_EQ(server.Run({"xdotool", "mousemove", "310", "300", "click", "1"}), 0);
  EXPECT_TRUE(testing_x11::WaitFor([&] {
    connection->Dispatch(inputs);
    return inputs.presses == 1;
  }));
  EXPECT_FALSE(rootPressed());
  window->SetInteractive(false);
  ASSERT_EQ(server.Run({"xdotool", "mousemove", "320", "300", "click", "1"}), 0);
  EXPECT_TRUE(testing_x11::WaitFor(rootPressed));
  connection->Dispatch(inputs);
  EXPECT_EQ(inputs.presses, 1);
  XCloseDisplay(display);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testing_x11::XServer server;
  if (!server.Ok() || !server.StartWindowManager()) {
    std::fprintf(stderr, "no X server with a window manager\n");
    return 1;
  }
  g_server = &server;
  testing_x11::TempDir home;
  g_home = home.Path();
  g_opened = g_home + "/opened";
  // Private XDG folders for Qt, GIO and the positions, before either reads them.
  ::setenv("DISPLAY", server.Display().c_str(), 1);
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (g_home + "/state").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  // The default application for text and launchers writes the path it was given.
  WriteAll(g_home + "/data/applications/writer.desktop",
           "[Desktop Entry]\nType=Application\nName=Writer\nMimeType=text/plain;\n"
           "Exec=sh -c 'echo \"$1\" >> " + g_opened + "' sh %f\n");
  WriteAll(g_home + "/config/mimeapps.list",
           "[Default Applications]\ntext/plain=writer.desktop\n"
           "application/x-desktop=writer.desktop\n");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
