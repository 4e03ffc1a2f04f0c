// The scene player attached to the application object: the player's device on the host
// window, its built-in scene, its loader, its frames and its music, behind the application's
// player port. The music stream's events reach the UI thread as WM_APP messages.
#pragma once

#include <memory>
#include <string>

#include "app/PlayerPort.h"

namespace player {
class PlayerMusic;
class ScenePlayer;
}

class ScenePlayerBridge final : public ScenePlayerPort {
 public:
  ScenePlayerBridge();
  ~ScenePlayerBridge() override;

  bool Create(int monitor_index) override;
  void OnHostChanged(int monitor_index) override;
  void SetVolume(uint32_t volume, bool mute) override;
  void ShowBuiltInScene() override;
  void StartLoad(const std::string& path) override;
  bool Loading() const override;
  void SetSwitchPending() override;
  void SetPicturePosition(uint32_t position) override;
  void SetIconFilter(int filter) override;
  bool RenderFrame() override;
  void Pause(bool pause) override;
  void Stop() override;
  void OnSoundEvent() override;
  void UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width, uint32_t height,
                         const platform::Rect& labelBounds) override;
  void SetIconRepaintHandler(std::function<void()> handler) override;

  player::ScenePlayer* Player() const { return player_.get(); }

 private:
  // The music outlives the player, which halts it as it goes.
  std::unique_ptr<player::PlayerMusic> music_;
  std::unique_ptr<player::ScenePlayer> player_;
  bool quitHooked_ = false;
};
