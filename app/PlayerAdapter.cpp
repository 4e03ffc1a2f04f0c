// The scene player on the host window through the application object's player interface.
#include "app/PlayerAdapter.h"

#include <string>

#include "app/BQApplication.h"
#include "app/DesktopHost.h"
#include "app/Log.h"
#include "host/player/ScenePlayer.h"
#include "host/player/SlideShowSource.h"

namespace {

constexpr int kBuiltInScene = 107;

player::MonitorRect ToMonitorRect(const platform::Rect& r) {
  return player::MonitorRect{r.left, r.top, r.right, r.bottom};
}

class ScenePlayerAdapter final : public ScenePlayerPort {
 public:
  explicit ScenePlayerAdapter(BQApplication& app) : app_(app) {}
  ~ScenePlayerAdapter() override { player_.reset(); }

  bool Create(int monitor_index) override {
    platform::HostWindow* host = app_.HostWindow();
    if (host == nullptr) return false;
    if (!player_) {
      player_ = std::make_unique<player::ScenePlayer>(false);
      player_->SetSceneSource(player::DefaultSceneSource());
      player_->SetLog([](bool error, const std::string& text) {
        if (error) GetLogStream().Error("ScenePlayer", "error", text);
        else GetLogStream().TraceText("ScenePlayer", text);
      });
    }
    player::PlayerHost spec;
    spec.xDisplay = Desktop().NativeDisplay();
    spec.window = host->Id();
    spec.width = static_cast<uint32_t>(host->Placement().Width());
    spec.height = static_cast<uint32_t>(host->Placement().Height());
    MonitorList monitors;
    GetMonitorList(monitors, monitor_index);
    for (const MonitorEntry& m : monitors) spec.monitors.push_back(ToMonitorRect(m.rect));
    spec.desktopRect = ToMonitorRect(GetMonitorsBoundingRect(monitor_index));
    spec.backend = devicekit::Backend::kWindow;
    return player_->Create(spec, monitor_index);
  }
  void SetVolume(uint32_t volume, bool mute) override {
    if (player_) player_->SetVolume(static_cast<int>(volume), mute);
  }
  void ShowBuiltInScene() override {
    if (!player_) return;
    try {
      player_->ShowBuiltInScene(kBuiltInScene);
    } catch (...) {
      GetLogStream().Exception("ScenePlayer::ShowBuiltInScene",
                               "the built-in scene could not be shown");
    }
  }
  void StartLoad(const std::string& path) override {
    if (player_) player_->StartLoad(path);
  }
  bool Loading() const override { return player_ && player_->LoadInFlight(); }
  void SetSwitchPending() override {
    if (player_) player_->RequestSwitch();
  }
  void SetPicturePosition(uint32_t position) override {
    if (player_) player_->picturePosition = static_cast<int>(position);
  }
  void SetIconFilter(int filter) override {
    if (player_) player_->iconFilter = static_cast<uint32_t>(filter);
  }
  bool RenderFrame() override {
    if (player_) player_->RenderOneFrame();
    return true;
  }
  void Pause(bool pause) override {
    if (player_) player_->Kit().Pause(pause, pause);
  }
  void Stop() override {
    if (!player_) return;
    player_->AbandonLoad();
    player_->DeleteScene();
  }

 private:
  BQApplication& app_;
  std::unique_ptr<player::ScenePlayer> player_;
};

}  // namespace

std::unique_ptr<ScenePlayerPort> MakeScenePlayer(BQApplication& app) {
  return std::make_unique<ScenePlayerAdapter>(app);
}
