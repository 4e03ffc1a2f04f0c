// The application object's settings, start-up of the player, the frame timer's playlist
// rotation, the tray menu's commands and the re-read on a settings change.
#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/Autostart.h"
#include "app/BQApplication.h"
#include "app/CommandLine.h"
#include "app/DesktopHost.h"
#include "app/DesktopIconHost.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "app/UiStrings.h"
#include "host/desktop/VQ_Desktop.h"

namespace {

constexpr int64_t kPreloadSeconds = 10;

}  // namespace

void BQApplication::SetPlayer(std::unique_ptr<ScenePlayerPort> scene_player) {
  player = scene_player ? std::move(scene_player) : std::make_unique<NullScenePlayer>();
}

void BQApplication::SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

int64_t BQApplication::Now() const {
  if (clock_) return clock_();
  return static_cast<int64_t>(std::time(nullptr));
}

void BQApplication::ShowStartFailure() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QMessageBox::critical(nullptr, "Glimvane", "Cannot open file: Wrong file format.");
}

int BQApplication::MonitorCount() const {
  MonitorList monitors;
  return GetMonitorList(monitors, -1);
}

bool BQApplication::ReadSettings(const std::optional<std::string>& path) {
  static constexpr const char* kFunction = "BQApplication::ReadSettings";
  SettingsStore& store = SettingsStore::Instance();
  store.SetKey(SettingsStore::kRootKey);
  const std::string lang = STR_KEY<RK_Lang>().Get();
  if (monitorIndex >= 0) store.SetKey(SettingsStore::KeyForMonitor(monitorIndex));
  SetUiLanguage(LanguageIndexOfSetting(lang));

  // The values a settings change compares against are cached now, as they stand at start.
  DWORD_KEY<RK_playtime>().Get();
  DWORD_KEY<RK_next_wp_time>().Get();
  DWORD_KEY<RK_RndOrder>().Get();
  DWORD_KEY<RK_SleepTime>().Get();

  playlist.clear();
  current = 0;
  if (IsPreviewPath(path)) {
    GetLogStream().TraceText(kFunction, "PathFileExists : TRUE");
    playlist.push_back(*path);
    previewMode = true;
    showTrayIcon = false;
    return true;
  }
  GetLogStream().TraceText(kFunction, "PathFileExists : FALSE");
  const std::string wallpaper = STR_KEY<RK_wallpaper>().Get();
  GetLogStream().Trace(kFunction, "STR_KEY<RK_wallpaper>().Get().size()",
                       static_cast<unsigned long>(wallpaper.size()));
  if (!wallpaper.empty()) {
    GetLogStream().Trace(kFunction, "wallpaper", wallpaper);
    playlist.push_back(wallpaper);
  } else {
    store.ReadPlayList(playlist);
    // Entries left empty (a gap in the numbering) name no scene.
    std::erase(playlist, std::string());
    if (playlist.empty()) {
      GetLogStream().Error(kFunction, "playlist", 0);
      // Someone who started the program by hand sees why it ends at once.
      const std::string group = SettingsStore::GroupOfKey(store.Key());
      std::fprintf(stderr, "glimvane: no scenes to play: the playlist%s%s of %s is empty\n",
                   group.empty() ? "" : " in section ", group.c_str(), store.FilePath().c_str());
      return false;
    }
    if (DWORD_KEY<RK_RndOrder>().Get()) ShufflePlaylist(playlist);
  }

  const std::string last = STR_KEY<RK_last_wallpaper>().Get();
  size_t found = playlist.size();
  for (size_t i = 0; i < playlist.size(); ++i) {
    if (playlist[i] == last) {
      found = i;
      GetLogStream().Trace(kFunction, "last_wallpaper", last);
      break;
    }
  }
  current = found;
  if (playlist.size() >= 2) {
    nextSwitchTime = NextWallpaperTime();
    const int64_t now = Now();
    if (nextSwitchTime < now) {
      nextSwitchTime = now + DWORD_KEY<RK_playtime>().Get();
      current = found == playlist.size() ? 0 : found + 1;
    }
  }
  if (current >= playlist.size()) current = 0;
  GetLogStream().Trace(kFunction, "current", playlist[current]);
  GetLogStream().Success(kFunction);
  return true;
}

bool BQApplication::RunScreensaver() {
  if (!player->Create(monitorIndex)) {
    GetLogStream().Error("BQApplication::RunScreensaver", "dx_is_created", 0);
    return false;
  }
  player->SetVolume(DWORD_KEY<RK_SoundVolume>().Get(), DWORD_KEY<RK_Mute>().Get());
  player->ShowBuiltInScene();
  if (current < playlist.size()) {
    player->StartLoad(playlist[current]);
    player->SetSwitchPending();
  }
  player->SetPicturePosition(DWORD_KEY<RK_PicPos>().Get());
  player->SetIconFilter(DWORD_KEY<RK_IconSmoothing>().Get() ? 3 : 1);
  if (hostWindow) hostWindow->Show();
  return SetVListParam(true);
}

// The icon-view mode: our window hides the other program's desktop window (or is the desktop
// itself), so the instance shows the desktop's icons over its scene. A view that cannot be
// made is an error in the log; the instance still plays its scenes.
bool BQApplication::InitDesktop() {
  static constexpr const char* kFunction = "BQApplication::InitDesktop";
  if (!iconHost_) iconHost_ = std::make_unique<DesktopIconHost>(*this);
  if (!desktopView->Attach(*iconHost_)) {
    GetLogStream().Error(kFunction, "desktopView", 0);
    return true;
  }
  player->SetIconRepaintHandler([this] { desktopView->InvalidatePicture(); });
  if (hostWindow) hostWindow->Show();
  GetLogStream().Success(kFunction);
  return true;
}

// Only old desktops needed the list view's regional style; ours never do.
bool BQApplication::SetVListParam(bool) { return true; }

void BQApplication::RenderOneFrame() {
  if (!player->RenderFrame()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void BQApplication::PauseRendering(bool pause) { player->Pause(pause); }

void BQApplication::OnTimer() {
  RenderOneFrame();
  desktopView->Sync();
  // Icon-view mode: our window belongs just above the other program's desktop window. When that
  // window was raised over ours, or another window came between the two, ours goes back just
  // above it (never to the top). Looked at only after the server reported a restack.
  if (DWORD_KEY<RK_OldIcnRnd>().Get() && hostWindow) hostWindow->KeepAbove(kHostClassPrefix);
  if (playlist.size() < 2) return;
  const int64_t now = Now();
  if (!player->Loading() && nextSwitchTime - kPreloadSeconds < now) {
    current = current + 1 >= playlist.size() ? 0 : current + 1;
    player->StartLoad(playlist[current]);
  }
  if (nextSwitchTime < now) {
    nextSwitchTime = now + DWORD_KEY<RK_playtime>().Get();
    player->SetSwitchPending();
    STR_KEY<RK_last_wallpaper>().Set(playlist[current]);
    DWORD_KEY<RK_next_wp_time>().Set(static_cast<uint32_t>(nextSwitchTime));
  }
}

void BQApplication::OnCommand(uintptr_t command_id) {
  switch (command_id) {
    case ID_EXIT:
      ProcessMessage(WM_CLOSE, 0, 0);
      break;
    case ID_SETTINGS:
      StartSibling(ModuleDirectory(), kSettingsProgram,
                   {"-s", "-m", std::to_string(monitorIndex)});
      break;
    case ID_CHANGE_WALLPAPER:
      StartSibling(ModuleDirectory(), kSettingsProgram, {});
      break;
    case ID_PAUSE:
      paused = !paused;
      PauseRendering(paused);
      break;
    case ID_MUTE: {
      const bool mute = !DWORD_KEY<RK_Mute>().Get();
      DWORD_KEY<RK_Mute>().Set(mute);
      player->SetVolume(DWORD_KEY<RK_SoundVolume>().Get(), mute);
      break;
    }
    case ID_CREATE_WALLPAPER:
      StartSibling(ModuleDirectory(), kEditorProgram, {});
      break;
    default:
      break;
  }
}

void BQApplication::Stop() {
  player->Stop();
  SetVListParam(false);
}

void BQApplication::OnSettingsChanged() {
  const std::string remembered = current < playlist.size() ? playlist[current] : std::string();
  const uint32_t old_playtime = DWORD_KEY<RK_playtime>().Get();
  // The change check re-reads the file, so the playlist below is read as it is now.
  DWORD_KEY<RK_RndOrder>().Refresh();
  playlist.clear();
  const std::string wallpaper = STR_KEY<RK_wallpaper>().Get();  // read once per run
  if (!wallpaper.empty()) {
    playlist.push_back(wallpaper);
    current = 0;
  } else {
    SettingsStore::Instance().ReadPlayList(playlist);
    std::erase(playlist, std::string());
    if (playlist.empty()) {
      ProcessMessage(WM_CLOSE, 0, 0);
      return;
    }
    if (DWORD_KEY<RK_RndOrder>().Get()) ShufflePlaylist(playlist);
    current = 0;
    for (size_t i = 0; i < playlist.size(); ++i) {
      if (playlist[i] == remembered) {
        current = i;
        break;
      }
    }
  }
  if (DWORD_KEY<RK_playtime>().Refresh()) {
    const uint32_t new_playtime = DWORD_KEY<RK_playtime>().Get();
    DWORD_KEY<RK_next_wp_time>().Set(DWORD_KEY<RK_next_wp_time>().Get() + new_playtime -
                                     old_playtime);
  }
  if (DWORD_KEY<RK_PicPos>().Refresh()) player->SetPicturePosition(DWORD_KEY<RK_PicPos>().Get());
  const bool volume_changed = DWORD_KEY<RK_SoundVolume>().Refresh();
  const bool mute_changed = DWORD_KEY<RK_Mute>().Refresh();
  if (volume_changed || mute_changed) {
    player->SetVolume(DWORD_KEY<RK_SoundVolume>().Get(), DWORD_KEY<RK_Mute>().Get());
  }
  DWORD_KEY<RK_SleepTime>().Refresh();  // the next re-arm of the timer uses it
}

void BQApplication::OnSoundEvent() { player->OnSoundEvent(); }
