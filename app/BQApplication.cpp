// The application object's shell and the host window's message table.
#include "app/BQApplication.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/DesktopHost.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "app/Tray.h"
#include "host/desktop/VQ_Desktop.h"

namespace {
BQApplication* g_instance = nullptr;
}

BQApplication& BQApplication::Instance() {
  if (g_instance == nullptr) {
    static BQApplication application;
    g_instance = &application;
  }
  return *g_instance;
}

BQApplication::BQApplication()
    : desktopView(std::make_unique<desktop::VQ_Desktop>()),
      player(std::make_unique<NullScenePlayer>()) {
  if (g_instance == nullptr) g_instance = this;
}

BQApplication::~BQApplication() {
  if (g_instance == this) g_instance = nullptr;
}

int BQApplication::Init(std::unique_ptr<platform::HostWindow> host,
                        const std::optional<std::string>& path, int monitor_index) {
  hostWindow = std::move(host);
  monitorIndex = monitor_index;
  try {
    if (!ReadSettings(path)) return 0;
    if (!RunScreensaver()) return 0;
    if (DWORD_KEY<RK_OldIcnRnd>().Get() && !InitDesktop()) return 0;
    if (!ShowMainDialog()) return 0;
    if (!AddTrayIcon()) return 0;
  } catch (...) {
    GetLogStream().Exception("BQApplication::Init", "Exeption");
    ShowStartFailure();
    return 0;
  }
  ArmTimer(FramePeriodMs());
  GetLogStream().Success("BQApplication::Init");
  return 1;
}

void BQApplication::ArmTimer(int period_ms) {
  if (QCoreApplication::instance() == nullptr) return;
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { ProcessMessage(WM_TIMER, 1, 0); });
  }
  timer_->start(period_ms);
}

int BQApplication::TimerInterval() const { return timer_ ? timer_->interval() : 0; }

void BQApplication::EndRun() {
  desktopView->Detach();  // its widgets go before the Qt application
  player = std::make_unique<NullScenePlayer>();  // the device goes before the window
  iconHost_.reset();
  tray_.reset();
  exitPreviewDialog_.reset();
  timer_.reset();
  hostWindow.reset();
}

void BQApplication::PostQuitMessage(int code) {
  quit_requested_ = true;
  if (timer_) timer_->stop();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(code);
}

intptr_t BQApplication::ProcessMessage(uint32_t message, uintptr_t w_param, intptr_t l_param) {
  switch (message) {
    case WM_DESTROY:
      if (quit_requested_) return 0;  // a second close while the loop winds down
      GetLogStream().TraceText("BQApplication::ProcessMessage", "process destroy message");
      FlushLog();
      Stop();
      RemoveTrayIcon();
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      // Closing the window destroys it, which ends the instance.
      return ProcessMessage(WM_DESTROY, 0, 0);
    case WM_PAINT:
      RenderOneFrame();
      return 1;
    case WM_COMMAND:
      OnCommand(w_param);
      return 0;
    case WM_TIMER:
      if (quit_requested_) return 0;
      ArmTimer(FramePeriodMs());
      OnTimer();
      return 0;
    case WM_TRAYNOTIFY:
      OnTrayNotify(l_param);
      return 0;
    case WM_SUSPEND:
      Suspend();
      return 0;
    case WM_RESUME:
      Resume();
      return 0;
    case WM_SETTINGSCHANGED:
      OnSettingsChanged();
      return 0;
    case WM_APP:
      OnSoundEvent();
      return 0;
    default:
      return 0;
  }
}

int BQApplication::Suspend() {
  Stop();
  PauseRendering(true);
  RemoveTrayIcon();
  if (hostWindow) hostWindow->Hide();
  return 1;
}

void BQApplication::Resume() {
  PauseRendering(false);
  RunScreensaver();
  AddTrayIcon();
  if (hostWindow) hostWindow->Show();
  desktopView->InvalidatePicture();  // the scene came back: the icons go over it again
}

void BQApplication::OnDisplayChange() {
  if (!hostWindow) return;
  MonitorList monitors;
  if (GetMonitorList(monitors, monitorIndex) == 0) return;  // its monitor is gone: stay put
  const platform::Rect desk = GetMonitorsBoundingRect(-1);
  const platform::Rect placement = HostPlacement(BoundingRect(monitors), desk);
  if (placement != hostWindow->Placement()) hostWindow->Place(placement);
  player->OnHostChanged(monitorIndex);
  desktopView->OnHostChanged();
}
