// The desktop icon view of the icon-view mode. When another program draws the desktop's icons
// in a desktop window of its own, our window goes just above that window and would hide its
// icons; VQ_Desktop then shows the icons itself: an off-screen view of the XDG desktop folder
// (icons from the icon theme, launchers by their Name and Icon) captured into a picture the
// player draws over the scene, fed with the host window's pointer and key events, so clicks
// select, double-clicks open, a drag moves, and the context menu, F2, Delete and Enter work
// as on a desktop. The icons sit where the other program keeps its own (read from its files)
// and moves are handed back to it; our own positions live in IconPositionStore.
//
// Made by the application object at start (before Qt exists: no widget until Attach), attached
// in the icon-view mode, checked every frame tick by Sync. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop/IconPositionStore.h"
#include "host/desktop/OtherDesktopItems.h"
#include "platform/desktop/Geometry.h"
#include "platform/desktop/InputEvent.h"

namespace desktop {

class IconListView;

// What the view needs of the instance: the host window's place and input, the other program's
// desktop window, and the player's overlay.
class IconViewHost {
 public:
  virtual ~IconViewHost() = default;
  // The host window in root coordinates.
  virtual platform::Rect HostRect() const = 0;
  // The monitors the instance serves, with their place in the server's order.
  virtual std::vector<ServedMonitor> Monitors() const = 0;
  // Whether this instance places icons nobody has placed yet (monitor 0, or all monitors).
  virtual bool PlacesNewIcons() const = 0;
  // The other program's desktop window, found again when it is gone; window 0 when there is
  // none (our icons are then the desktop's only ones).
  virtual OtherDesktop FindOtherDesktop() = 0;
  virtual bool IsWindowViewable(platform::WindowId window) = 0;
  // The host window takes pointer and key events (on) or lets them through (off).
  virtual void SetInteractive(bool on) = 0;
  // A new icon picture: 32-bit rows, bytes B G R A, bottom row first; alpha 0 only on the key
  // colour (1, 1, 1).
  virtual void UpdateIconTexture(std::vector<uint8_t> bits, uint32_t width, uint32_t height,
                                 const platform::Rect& labelBounds) = 0;
  // Draws one frame at once (the new picture shows without waiting for the next tick).
  virtual void RenderFrame() = 0;
  virtual void Log(bool /*error*/, const std::string& /*text*/) {}
};

class VQ_Desktop {
 public:
  VQ_Desktop();
  ~VQ_Desktop();
  VQ_Desktop(const VQ_Desktop&) = delete;
  VQ_Desktop& operator=(const VQ_Desktop&) = delete;

  // The user's desktop folder (XDG_DESKTOP_DIR; ~/Desktop).
  static std::string DesktopFolder();
  // Builds the view of `folder` (a missing folder shows no icons) over the host window, hidden
  // until the first Sync. False, with nothing built, when there is no widget application.
  bool Attach(IconViewHost& host, const std::string& folder = DesktopFolder(),
              const std::string& storePath = IconPositionStore::DefaultPath());
  // Drops the widgets (before the Qt application goes).
  void Detach();
  bool Attached() const;

  // The per-tick check: places the icons when their number changed, stores a finished move,
  // and captures the picture when the view changed (at most once per call). True when the
  // number is unchanged and not zero.
  bool Sync();
  // Whether the desktop's icons are to be seen: the other program's window is viewable (or
  // there is no other program).
  bool IconsVisible();
  // The host window was placed anew (a new monitor layout): the view follows it.
  void OnHostChanged();
  // The overlay lost its picture (a device reset): capture again at the next Sync.
  void InvalidatePicture();
  // A pointer, key or focus event of the host window.
  void OnInput(const platform::InputEvent& event);

  // For tests and the benchmark.
  IconListView* View() const;
  bool Loaded() const;      // the folder has been read
  bool IconsShown() const;  // the icons are drawn and take input
  int IconSize() const;
  // Where an icon is stored (root coordinates) and where it shows (view coordinates; none
  // while hidden or unknown).
  std::optional<Point> StoredPosition(const std::string& name) const;
  std::optional<Point> ShownPosition(const std::string& name) const;
  // Makes the picture now (Sync does it when the view changed).
  void Capture();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace desktop
