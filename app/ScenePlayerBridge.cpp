#include "app/ScenePlayerBridge.h"

#include <QCoreApplication>

#include "app/BQApplication.h"
#include "app/DesktopHost.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "host/player/PlayerMusic.h"
#include "host/player/ScenePlayer.h"
#include "host/player/SlideShowSource.h"
#include "platform/audio/AudioDevice.h"

namespace {

constexpr int kBuiltInScene = 107;

player::MonitorRect ToMonitorRect(const platform::Rect& r) {
  return player::MonitorRect{r.left, r.top, r.right, r.bottom};
}

// Where the player draws: the host window, its size, and the monitors it serves.
player::PlayerHost HostParams(platform::HostWindow& host, int monitor_index) {
  player::PlayerHost params;
  params.xDisplay = Desktop().NativeDisplay();
  params.window = host.Id();
  params.width = static_cast<uint32_t>(host.Placement().Width());
  params.height = static_cast<uint32_t>(host.Placement().Height());
  MonitorList monitors;
  GetMonitorList(monitors, monitor_index);
  for (const MonitorEntry& m : monitors) params.monitors.push_back(ToMonitorRect(m.rect));
  if (params.monitors.empty()) params.monitors.push_back(ToMonitorRect(host.Placement()));
  params.desktopRect = ToMonitorRect(GetMonitorsBoundingRect(monitor_index));
  params.backend = devicekit::Backend::kWindow;
  return params;
}

}  // namespace

ScenePlayerBridge::ScenePlayerBridge() {
  music_ = std::make_unique<player::PlayerMusic>();
  // On the mixing thread: only a post to the UI thread, which reads the event there.
  music_->SetEventNotify([] {
    if (QCoreApplication* qt = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          qt, [] { BQApplication::Instance().ProcessMessage(WM_APP, 0, 0); },
          Qt::QueuedConnection);
    }
  });
  player_ = std::make_unique<player::ScenePlayer>(false);
  player_->SetSceneSource(player::DefaultSceneSource());
  player_->SetSound(music_.get());
  player_->SetLog([](bool error, const std::string& text) {
    if (error) {
      GetLogStream().Error("ScenePlayer", "error", text);
    } else {
      GetLogStream().TraceText("ScenePlayer", text);
    }
  });
}

ScenePlayerBridge::~ScenePlayerBridge() {
  // A device still here at the process end means the display connection is gone already: it
  // must not be torn down through it. A player that never made one ends normally.
  if (player_ && player_->Kit().HasDevice()) (void)player_.release();
}

bool ScenePlayerBridge::Create(int monitor_index) {
  if (!player_) return false;
  platform::HostWindow* host = BQApplication::Instance().HostWindow();
  if (host == nullptr) return false;
  if (!quitHooked_ && QCoreApplication::instance() != nullptr) {
    // The device ends with the message loop, while the host window and the display live.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] {
      player_.reset();
      music_.reset();
      platform::audio::CloseAudioDevice();
    });
    quitHooked_ = true;
  }
  // The icons' overlay belongs to the icon-view mode: a normal instance draws none.
  player_->SetIconOverlay(DWORD_KEY<RK_OldIcnRnd>().Get());
  return player_->Create(HostParams(*host, monitor_index), monitor_index);
}

void ScenePlayerBridge::OnHostChanged(int monitor_index) {
  platform::HostWindow* host = BQApplication::Instance().HostWindow();
  if (player_ && host != nullptr) player_->OnHostChanged(HostParams(*host, monitor_index));
}

void ScenePlayerBridge::SetVolume(uint32_t volume, bool mute) {
  if (player_) player_->SetVolume(static_cast<int>(volume > 100 ? 100 : volume), mute);
}

void ScenePlayerBridge::ShowBuiltInScene() {
  if (player_) player_->ShowBuiltInScene(kBuiltInScene);
}

void ScenePlayerBridge::StartLoad(const std::string& path) {
  if (player_) player_->StartLoad(path);
}

bool ScenePlayerBridge::Loading() const { return player_ && player_->LoadInFlight(); }

void ScenePlayerBridge::SetSwitchPending() {
  if (player_) player_->RequestSwitch();
}

void ScenePlayerBridge::SetPicturePosition(uint32_t position) {
  if (player_) player_->picturePosition = static_cast<int>(position);
}

void ScenePlayerBridge::SetIconFilter(int filter) {
  if (player_) player_->iconFilter = static_cast<uint32_t>(filter);
}

bool ScenePlayerBridge::RenderFrame() {
  if (!player_) return true;
  player_->Kit().Render3DEnvironment();
  gfx::Device* device = player_->Kit().GetDevice();
  return device == nullptr || device->TestCooperativeLevel() != gfx::Result::DeviceLost;
}

void ScenePlayerBridge::Pause(bool pause) {
  if (player_) player_->Kit().Pause(pause, pause);
}

void ScenePlayerBridge::Stop() {
  if (!player_) return;
  player_->AbandonLoad();
  player_->DeleteScene();
  music_->StopGraph();  // also while suspended for a preview: a suspended instance is silent
}

void ScenePlayerBridge::OnSoundEvent() {
  if (!player_) return;
  for (int code = music_->ReadGraphEvent(); code != -1; code = music_->ReadGraphEvent())
    player_->PlayNextSound(code);
}

void ScenePlayerBridge::UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width,
                                          uint32_t height, const platform::Rect& labelBounds) {
  if (player_) {
    player_->UpdateIconTexture(std::move(bits), width, height,
                               player::MonitorRect{labelBounds.left, labelBounds.top,
                                                   labelBounds.right, labelBounds.bottom});
  }
}

void ScenePlayerBridge::SetIconRepaintHandler(std::function<void()> handler) {
  if (player_) player_->SetIconRepaintHandler(std::move(handler));
}
