#include "app/DesktopIconHost.h"

#include "app/BQApplication.h"
#include "app/DesktopHost.h"
#include "app/Log.h"

platform::Rect DesktopIconHost::HostRect() const {
  return app_.HostWindow() != nullptr ? app_.HostWindow()->Placement() : platform::Rect{};
}

std::vector<desktop::ServedMonitor> DesktopIconHost::Monitors() const {
  MonitorList list;
  GetMonitorList(list, app_.monitorIndex);
  std::vector<desktop::ServedMonitor> served;
  for (const MonitorEntry& m : list) served.push_back(desktop::ServedMonitor{m.handle, m.rect});
  return served;
}

// New icons go where the first monitor's (or the all-monitors) instance puts them; the others
// learn their places from the shared position file.
bool DesktopIconHost::PlacesNewIcons() const { return app_.monitorIndex <= 0; }

desktop::OtherDesktop DesktopIconHost::FindOtherDesktop() {
  // Found again when it is gone (the other program restarted): ours then stays above the new one.
  const platform::WindowId window = FindDesktopDefView();
  if (window == 0 || window == Desktop().Root()) return {};
  platform::HostWindow* host = app_.HostWindow();
  if (host != nullptr && host->StackAbove() != window) host->SetStackAbove(window);
  desktop::OtherDesktop other;
  other.window = window;
  other.wmClass = Desktop().WindowClass(window);
  if (other.wmClass.empty()) other.wmClass = Desktop().WindowInstanceName(window);
  other.pid = Desktop().WindowPid(window);
  return other;
}

bool DesktopIconHost::IsWindowViewable(platform::WindowId window) {
  return Desktop().IsWindowViewable(window);
}

void DesktopIconHost::SetInteractive(bool on) {
  if (platform::HostWindow* host = app_.HostWindow()) host->SetInteractive(on);
}

void DesktopIconHost::UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width,
                                        uint32_t height, const platform::Rect& labelBounds) {
  app_.Player().UpdateIconTexture(std::move(bits), width, height, labelBounds);
}

void DesktopIconHost::RenderFrame() { app_.RenderOneFrame(); }

void DesktopIconHost::Log(bool error, const std::string& text) {
  if (error) {
    GetLogStream().Error("VQ_Desktop", "error", text);
  } else {
    GetLogStream().TraceText("VQ_Desktop", text);
  }
}
