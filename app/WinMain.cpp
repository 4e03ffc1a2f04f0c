// Program entry, message loop and exit path.
#include "app/WinMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/Autostart.h"
#include "app/BQApplication.h"
#include "app/CommandLine.h"
#include "app/DesktopHost.h"
#include "app/Log.h"
#include "app/SoundLog.h"
#include "app/Settings.h"
#include "host/desktop/VQ_Desktop.h"

namespace {

constexpr const char* kCompanionClass = "QuorWndClass";
constexpr const char* kEditorClass = "DrevikWnd_class";

// Turns what arrives on the desktop connection into host-window messages.
class MessagePump : public platform::HostEventSink {
 public:
  explicit MessagePump(platform::DesktopConnection& desktop) : desktop_(desktop) {}

  void OnHostMessage(const platform::HostEvent& event) override {
    BQApplication& app = BQApplication::Instance();
    platform::HostWindow* host = app.HostWindow();
    if (host == nullptr || event.target != host->Id()) return;
    switch (event.message) {
      case platform::HostMessage::kDestroy: app.ProcessMessage(WM_DESTROY, 0, 0); break;
      case platform::HostMessage::kSuspend: app.ProcessMessage(WM_SUSPEND, 0, 0); break;
      case platform::HostMessage::kResume: app.ProcessMessage(WM_RESUME, 0, 0); break;
      case platform::HostMessage::kSettingsChanged:
        app.ProcessMessage(WM_SETTINGSCHANGED, 0, 0);
        break;
    }
    desktop_.Reply(event);  // the resume's sender waits until it has been handled
  }

  void OnDesktopChanged() override { BQApplication::Instance().OnDisplayChange(); }

  // The host window takes input only while the icon view shows the desktop's icons.
  void OnInput(const platform::InputEvent& event) override {
    BQApplication& app = BQApplication::Instance();
    if (app.HostWindow() != nullptr && event.window == app.HostWindow()->Id()) {
      app.DesktopView().OnInput(event);
    }
  }

  void OnExpose(platform::WindowId window) override {
    BQApplication& app = BQApplication::Instance();
    if (app.HostWindow() != nullptr && window == app.HostWindow()->Id()) {
      app.ProcessMessage(WM_PAINT, 0, 0);
    }
  }

 private:
  platform::DesktopConnection& desktop_;
};

// SIGTERM and SIGINT close the host window like the Exit command, so that the exit path runs.
int g_signal_pipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

void InstallSignalHandlers() {
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int Run(const std::vector<std::string>& args, int argc, char** argv) {
  log_stream& log = GetLogStream();
  RouteSoundLog(log);
  log.TraceText("WinMain", "WinMain");
  log.Trace("WinMain", "cmnd", JoinArguments(args));
  log.Trace("WinMain", "n_arg", static_cast<int>(args.size()));
  for (const std::string& arg : args) log.Trace("WinMain", "(LPCTSTR)( arg[i] )", arg);

  const CommandLine line = ParseCommandLine(args);
  if (line.delay) std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  const int index = line.monitor;
  log.Trace("WinMain", "monitor", index);

  std::string error;
  std::unique_ptr<platform::DesktopConnection> desktop =
      platform::DesktopConnection::Open(nullptr, &error);
  if (!desktop) {
    log.Error("WinMain", "display", error);
    std::fprintf(stderr, "glimvane: %s\n", error.c_str());
    return 1;
  }
  SetDesktop(desktop.get());
  struct DesktopReset {
    ~DesktopReset() { SetDesktop(nullptr); }
  } desktop_reset;

  MonitorList monitors;
  const int count = GetMonitorList(monitors, -1);
  if (index >= count) return 0;

  SettingsStore::Instance().SetKey(SettingsStore::KeyForMonitor(index));
  const bool preview = IsPreviewPath(line.scene);
  log.Trace("WinMain", "prev_mode", preview);
  UpdateAutostart(preview, index);
  log.Trace("WinMain", "prev_mode", preview);

  // Finds (and caches) the window ours is stacked against.
  if (DWORD_KEY<RK_OldIcnRnd>().Get()) {
    FindDesktopDefView();
  } else {
    FindDesktopWorkerW();
  }

  // A running preview of this monitor always gives way.
  if (const platform::WindowId other = desktop->FindHost(HostClassName(true, index))) {
    desktop->Post(other, platform::HostMessage::kDestroy);
  }
  platform::WindowId suspended = 0;
  const platform::WindowId normal = desktop->FindHost(HostClassName(false, index));
  if (preview) {
    if (normal != 0 && desktop->Post(normal, platform::HostMessage::kSuspend)) suspended = normal;
  } else {
    if (normal != 0) desktop->Post(normal, platform::HostMessage::kDestroy);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

  std::vector<char*> qt_argv(argv, argv + argc);
  int qt_argc = argc;
  QApplication qt(qt_argc, qt_argv.data());
  QApplication::setQuitOnLastWindowClosed(false);

  BQApplication& app = BQApplication::Instance();
  // The host window and the timer go before the connection and the Qt application they use.
  struct RunEnd {
    BQApplication& app;
    ~RunEnd() { app.EndRun(); }
  } run_end{app};
  MessagePump pump(*desktop);
  QSocketNotifier x_events(desktop->Fd(), QSocketNotifier::Read);
  QObject::connect(&x_events, &QSocketNotifier::activated, [&] { desktop->Dispatch(pump); });
  // Other calls on the connection may already have read events into Xlib's queue; take them
  // before the loop sleeps, or they would wait for the next byte on the socket.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                   [&] { desktop->Dispatch(pump); });
  InstallSignalHandlers();
  std::unique_ptr<QSocketNotifier> signal_notifier;
  if (g_signal_pipe[0] >= 0) {
    signal_notifier = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(signal_notifier.get(), &QSocketNotifier::activated, [&] {
      char buffer[16];
      while (::read(g_signal_pipe[0], buffer, sizeof(buffer)) > 0) {
      }
      app.ProcessMessage(WM_CLOSE, 0, 0);
    });
  }

  if (!InitApplication(line.scene, index)) return 1;
  desktop->Dispatch(pump);  // messages that came while starting (a second instance's close)
  if (!app.QuitRequested()) QApplication::exec();

  // The way out.
  if (line.restore_companion) {
    desktop->ActivateWindowOfClass(kCompanionClass);
  } else if (line.restore_editor) {
    desktop->ActivateWindowOfClass(kEditorClass);
  }
  if (suspended != 0) {
    // Only the instance we suspended, if it still runs, is resumed.
    if (desktop->FindHost(HostClassName(false, index)) == suspended &&
        !desktop->SendAndWait(suspended, platform::HostMessage::kResume,
                              std::chrono::milliseconds(kResumeReplyTimeoutMs))) {
      log.TraceText("WinMain", "resume: no reply");
    }
  }
  std::unique_ptr<platform::HostWindow> host = app.ReleaseHostWindow();
  if (host) {
    const platform::Rect area = host->Placement();
    host->Hide();
    desktop->RepaintRoot(area);
    host.reset();
  }
  desktop->Flush();
  return 0;
}

}  // namespace

int WinMain(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  int code = 1;
  try {
    code = Run(args, argc, argv);
  } catch (...) {
    GetLogStream().Exception("WinMain", "WinMain try-catch");
    code = 1;
  }
  UnrouteSoundLog();
  CloseLog();
  return code;
}
