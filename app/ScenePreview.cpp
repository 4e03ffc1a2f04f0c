#include "app/ScenePreview.h"

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopHost.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "host/player/ScenePlayer.h"
#include "host/player/SlideShowSource.h"

namespace {

constexpr int kBuiltInScene = 107;

player::MonitorRect ToMonitorRect(const platform::Rect& r) {
  return player::MonitorRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

bool WantsScenePreview(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return IsPreviewPath(ParseCommandLine(args).scene);
}

ScenePreviewApplication::ScenePreviewApplication() = default;

ScenePreviewApplication::~ScenePreviewApplication() { player_.reset(); }

bool ScenePreviewApplication::RunScreensaver() {
  if (!BQApplication::RunScreensaver()) return false;
  platform::HostWindow* host = HostWindow();
  if (host == nullptr) return false;
  log_stream& log = GetLogStream();
  if (!player_) {
    player_ = std::make_unique<player::ScenePlayer>(false);
    player_->SetSceneSource(player::DefaultSceneSource());
    player_->SetLog([](bool error, const std::string& text) {
      if (error) {
        GetLogStream().Error("ScenePlayer", "error", text);
      } else {
        GetLogStream().TraceText("ScenePlayer", text);
      }
    });
  }
  player::PlayerHost spec;
  spec.xDisplay = Desktop().NativeDisplay();
  spec.window = host->Id();
  spec.width = static_cast<uint32_t>(host->Placement().Width());
  spec.height = static_cast<uint32_t>(host->Placement().Height());
  MonitorList monitors;
  GetMonitorList(monitors, monitorIndex);
  for (const MonitorEntry& m : monitors) spec.monitors.push_back(ToMonitorRect(m.rect));
  spec.desktopRect = ToMonitorRect(GetMonitorsBoundingRect(monitorIndex));
  spec.backend = devicekit::Backend::kWindow;
  player_->picturePosition = static_cast<int>(DWORD_KEY<RK_PicPos>().Get());
  player_->iconFilter = DWORD_KEY<RK_IconSmoothing>().Get() ? 3 : 1;
  if (!player_->Create(spec, monitorIndex)) {
    log.Error("ScenePlayer::Create", "window", LogWindow(host->Id()));
    return false;
  }
  if (player_->CurrentScene() == nullptr) {
    try {
      player_->ShowBuiltInScene(kBuiltInScene);
    } catch (...) {
      log.Exception("ScenePlayer::ShowBuiltInScene", "the built-in scene could not be shown");
    }
  }
  if (!playlist.empty()) scene_ = playlist.front();
  if (!scene_.empty() && !player_->LoadInFlight()) {
    player_->StartLoad(scene_);
    player_->RequestSwitch();
  }
  player_->SetVolume(static_cast<int>(DWORD_KEY<RK_SoundVolume>().Get()),
                     DWORD_KEY<RK_Mute>().Get());
  return true;
}

void ScenePreviewApplication::RenderOneFrame() {
  if (player_) player_->RenderOneFrame();
}

void ScenePreviewApplication::PauseRendering(bool pause) {
  if (player_) player_->Kit().Pause(pause, pause);
}

void ScenePreviewApplication::OnDisplayChange() {
  BQApplication::OnDisplayChange();
  if (!player_ || HostWindow() == nullptr) return;
  const platform::Rect placement = HostWindow()->Placement();
  player_->Kit().OnResize(static_cast<uint32_t>(placement.Width()),
                          static_cast<uint32_t>(placement.Height()));
  player_->Kit().OnMonitorChange();
}

void ScenePreviewApplication::Stop() {
  if (player_) player_->AbandonLoad();
  BQApplication::Stop();
}

int ScenePreviewApplication::Suspend() {
  suspending_ = true;
  const int result = BQApplication::Suspend();
  suspending_ = false;
  return result;
}

void ScenePreviewApplication::RemoveTrayIcon() {
  BQApplication::RemoveTrayIcon();
  if (!suspending_) player_.reset();
}
