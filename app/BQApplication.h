// The instance's application object and the host window's message table. It owns the host
// window and reacts to what reaches it: the frame timer, other instances' messages (suspend,
// resume, settings changed, close), paint requests, tray and menu commands and sound events.
// The scene player, the tray icon and menu, the playlist rotation and the sound services
// plug into the handlers below; until they do, those handlers do nothing.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PlayerPort.h"
#include "platform/desktop/DesktopConnection.h"

class QTimer;
namespace desktop {
class IconViewHost;
class VQ_Desktop;
}

// Host-window messages, numbered as the program's message table has always numbered them.
enum HostWindowMessage : uint32_t {
  WM_DESTROY = 0x0002,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_TRAYNOTIFY = 1025,
  WM_SUSPEND = 1026,
  WM_RESUME = 1027,
  WM_SETTINGSCHANGED = 1028,
  WM_APP = 0x8000  // the sound graph has an event
};

// The tray notifications that open the menu (the button-up messages of a click).
inline constexpr intptr_t kTrayLeftButtonUp = 0x0202;
inline constexpr intptr_t kTrayRightButtonUp = 0x0205;

class BQApplication {
 public:
  // The program's single application object.
  static BQApplication& Instance();

  BQApplication();
  virtual ~BQApplication();

  // Takes the host window, runs the start-up steps and arms timer 1. 1 on success, 0 when a
  // step failed (the program then ends).
  int Init(std::unique_ptr<platform::HostWindow> host, const std::optional<std::string>& path,
           int monitor_index);
  // The host window's procedure.
  intptr_t ProcessMessage(uint32_t message, uintptr_t w_param, intptr_t l_param);

  // Start-up steps.
  virtual bool ReadSettings(const std::optional<std::string>& path);
  virtual bool RunScreensaver();
  virtual bool InitDesktop();
  virtual int ShowMainDialog();
  virtual bool AddTrayIcon();
  virtual void RemoveTrayIcon();
  virtual bool SetVListParam(bool on);

  // Handlers of the message table.
  virtual void OnTimer();
  virtual void OnCommand(uintptr_t command_id);
  virtual void OnTrayNotify(intptr_t l_param);
  virtual void Stop();
  virtual int Suspend();
  virtual void Resume();
  virtual void OnSettingsChanged();
  // WM_APP: the next event of the sound graph for the player.
  virtual void OnSoundEvent();
  // WM_PAINT and timer: draw one frame (the scene player).
  virtual void RenderOneFrame();
  // Pauses or resumes the device kit's clock and rendering together.
  virtual void PauseRendering(bool pause);
  // The monitor layout or the root window changed: the host window goes back over its
  // monitor (or the union of all of them).
  virtual void OnDisplayChange();

  // The desktop icon view (attached in the icon-view mode only).
  desktop::VQ_Desktop& DesktopView() { return *desktopView; }

  // The scene player the instance drives (a null player until one is attached).
  void SetPlayer(std::unique_ptr<ScenePlayerPort> scene_player);
  ScenePlayerPort& Player() { return *player; }
  // Seconds since 1970; the system clock unless replaced (tests).
  void SetClock(std::function<int64_t()> clock);
  int64_t Now() const;
  // Shows the message box of a failed start; tests replace it.
  virtual void ShowStartFailure();
  // The number of monitors the tray icon is chosen for (the desktop's unless replaced).
  virtual int MonitorCount() const;

  // The tray icon and the Exit Preview dialog, null while not shown.
  class TrayIcon* Tray() const;
  class ExitPreviewDialog* PreviewDialog() const;

  platform::HostWindow* HostWindow() const { return hostWindow.get(); }
  std::unique_ptr<platform::HostWindow> ReleaseHostWindow() { return std::move(hostWindow); }
  // Set once WM_DESTROY was handled: the message loop ends.
  bool QuitRequested() const { return quit_requested_; }
  // Drops the host window and the timer (before the connection and Qt go away).
  void EndRun();
  // Re-arms timer 1 with `period_ms`.
  void ArmTimer(int period_ms);
  // The period timer 1 was last armed with (0 before the first arming).
  int TimerInterval() const;

  bool previewMode = false;
  bool showTrayIcon = true;
  std::vector<std::string> playlist;
  size_t current = 0;
  int64_t nextSwitchTime = 0;
  bool paused = false;
  int monitorIndex = -1;
  std::unique_ptr<desktop::VQ_Desktop> desktopView;
  std::unique_ptr<ScenePlayerPort> player;

 protected:
  std::unique_ptr<platform::HostWindow> hostWindow;

 private:
  void PostQuitMessage(int code);

  std::unique_ptr<QTimer> timer_;
  std::function<int64_t()> clock_;
  // The tray icon and its menu (app/Tray.h); null while no icon is shown.
  std::unique_ptr<class TrayIcon> tray_;
  std::unique_ptr<class ExitPreviewDialog> exitPreviewDialog_;
  // What the icon view needs of this instance (made by InitDesktop).
  std::unique_ptr<desktop::IconViewHost> iconHost_;
  friend class TrayIcon;
  bool quit_requested_ = false;
};
