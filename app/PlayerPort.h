// What the application object needs of the scene player: create its device and scenes, show
// the built-in scene, load scenes on its loader, adopt a loaded scene, draw, pause, volume and
// the scene's music.
// The scene player implements it; the null player below stands in while none is attached, so
// an instance without a display device still rotates its playlist and keeps its settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/Geometry.h"

class ScenePlayerPort {
 public:
  virtual ~ScenePlayerPort() = default;

  // Creates (or keeps) the device and its scenes on the host window; false when no device fits.
  virtual bool Create(int monitor_index) = 0;
  // The host window was placed anew over its monitors (a new monitor layout).
  virtual void OnHostChanged(int monitor_index) = 0;
  // Volume 0..100 and mute of every sound of the scene.
  virtual void SetVolume(uint32_t volume, bool mute) = 0;
  // The built-in "loading" scene becomes the current one.
  virtual void ShowBuiltInScene() = 0;
  // Starts loading `path` on the loader (replacing a load in progress).
  virtual void StartLoad(const std::string& path) = 0;
  // A load is in progress (the loader has not handed its scene over yet).
  virtual bool Loading() const = 0;
  // The loaded scene replaces the current one as soon as it is ready.
  virtual void SetSwitchPending() = 0;
  virtual void SetPicturePosition(uint32_t position) = 0;
  // 3 smooths the icon layer, 1 does not.
  virtual void SetIconFilter(int filter) = 0;
  // Draws one frame; false when the device is lost (the caller then waits a little).
  virtual bool RenderFrame() = 0;
  // Freezes or resumes the player's clock and drawing together.
  virtual void Pause(bool pause) = 0;
  // Ends a load in progress at once, deletes the current scene and halts its music.
  virtual void Stop() = 0;
  // The sound graph has an event (a file of the scene's music ended): the next file plays.
  virtual void OnSoundEvent() = 0;
  // The desktop icon view's new picture for the overlay (32-bit rows, bytes B G R A, bottom
  // row first) with its labels' bounds. Only the icon-view mode draws an overlay.
  virtual void UpdateIconTexture(std::vector<uint8_t> /*bits*/, uint32_t /*width*/,
                                 uint32_t /*height*/, const platform::Rect& /*labelBounds*/) {}
  // Called when the overlay was made anew (a device reset) and needs the picture again.
  virtual void SetIconRepaintHandler(std::function<void()> /*handler*/) {}
};

class NullScenePlayer final : public ScenePlayerPort {
 public:
  bool Create(int) override { return true; }
  void OnHostChanged(int) override {}
  void SetVolume(uint32_t, bool) override {}
  void ShowBuiltInScene() override {}
  void StartLoad(const std::string&) override {}
  bool Loading() const override { return false; }
  void SetSwitchPending() override {}
  void SetPicturePosition(uint32_t) override {}
  void SetIconFilter(int) override {}
  bool RenderFrame() override { return true; }
  void Pause(bool) override {}
  void Stop() override {}
  void OnSoundEvent() override {}
};
