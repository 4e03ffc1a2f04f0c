// What the desktop icon view needs of the instance: its host window (place and input), the
// monitors it serves, the other program's desktop window and the player's overlay.
#pragma once

#include "host/desktop/VQ_Desktop.h"

class BQApplication;

class DesktopIconHost final : public desktop::IconViewHost {
 public:
  explicit DesktopIconHost(BQApplication& app) : app_(app) {}

  platform::Rect HostRect() const override;
  std::vector<desktop::ServedMonitor> Monitors() const override;
  bool PlacesNewIcons() const override;
  desktop::OtherDesktop FindOtherDesktop() override;
  bool IsWindowViewable(platform::WindowId window) override;
  void SetInteractive(bool on) override;
  void UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width, uint32_t height,
                         const platform::Rect& labelBounds) override;
  void RenderFrame() override;
  void Log(bool error, const std::string& text) override;

 private:
  BQApplication& app_;
};
