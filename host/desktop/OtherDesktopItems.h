// The positions another program keeps for the icons it draws on its own desktop window, read
// so that ours sit where the user put theirs, and written back when the user moves ours. One
// program is known: "pcmanfm" (WM_CLASS), which keeps
// $XDG_CONFIG_HOME/pcmanfm/<profile>/desktop-items-<N>.conf per monitor N (the monitor's
// place in the server's order): one group per file name with the item's top-left `x`, `y` in
// that monitor. The profile is the one its command line names (--profile), else "default".
// Its icon size is libfm's `[ui] big_icon_size` (48 when unset). pcmanfm reads the file when
// it starts and rewrites it when its own icons move, so what we write shows at its next start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/desktop/IconPositionStore.h"
#include "platform/desktop/Geometry.h"

namespace desktop {

// A monitor the instance serves: its place in the server's order and its root rectangle.
struct ServedMonitor {
  int serverIndex = 0;
  platform::Rect rect;
};

// The other program's desktop window as the desktop connection describes it.
struct OtherDesktop {
  platform::WindowId window = 0;
  std::string wmClass;  // WM_CLASS class or instance name
  int pid = 0;          // _NET_WM_PID, 0 when unknown
};

class OtherDesktopItems {
 public:
  // The adapter for that program, or null when we do not know where it keeps its positions.
  static std::unique_ptr<OtherDesktopItems> For(const OtherDesktop& other);
  // The pcmanfm adapter for `profile`, reading $XDG_CONFIG_HOME (tests).
  explicit OtherDesktopItems(std::string profile);

  const std::string& Profile() const { return profile_; }
  std::string ItemsFile(int serverIndex) const;
  // Every position the files of `monitors` hold, in root coordinates. Each file is read once
  // per call; a missing or unreadable file holds none.
  PositionMap Read(const std::vector<ServedMonitor>& monitors) const;
  // Writes each position (root coordinates) into the file of the monitor that holds its
  // top-left, keeping every other group, key and comment; atomic per file. Names a key file
  // cannot hold as a group are skipped (they stay ours only). False when a file could not be
  // written.
  bool Write(const PositionMap& positions, const std::vector<ServedMonitor>& monitors) const;
  // Moves the group `from` to `to` in every file of `monitors` that has `from` and not `to`.
  void Rename(const std::string& from, const std::string& to,
              const std::vector<ServedMonitor>& monitors) const;
  // The program's icon size in pixels (48 when unset).
  int IconSize() const;

  // The profile named by a NUL-separated command line ("--profile NAME", "--profile=NAME"),
  // else "default".
  static std::string ProfileFromCommandLine(const std::string& cmdline);
  // Whether `name` can be a key file's group name.
  static bool CanHold(const std::string& name);

 private:
  std::string profile_;
};

}  // namespace desktop
