// The host window's place on the desktop: its class name, the monitor list, the window it is
// stacked against, and InitApplication, which builds the host window over the served monitor
// and starts the application object.
//
// On X11 the "desktop parent" is the window our host window is stacked against. With no
// other program drawing a desktop window, our window is the desktop: it sits at the bottom of
// the stack and the parent is the root. When another program (a file manager drawing icons)
// has a desktop-type window, that window is opaque and would cover ours, so the icon-view
// fallback applies: the setting "OldIcnRnd" becomes 1 and our window goes just above that
// window (and below every normal one).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/DesktopConnection.h"
#include "platform/desktop/Geometry.h"

// "QuorManager" or "QuorManager_prv", with "_<index>" for a monitor index that is not
// negative. It is the window's WM_CLASS, title and selection name.
std::string HostClassName(bool preview, int index);
// What every instance's class name starts with: such windows are never another program's.
inline constexpr const char* kHostClassPrefix = "QuorManager";

struct MonitorEntry {
  int handle = 0;  // position in the server's list
  platform::Rect rect;
};
using MonitorList = std::vector<MonitorEntry>;

// The program's desktop connection (set up by the entry point before anything else).
platform::DesktopConnection& Desktop();
void SetDesktop(platform::DesktopConnection* connection);

// Replaces `out` with every monitor (index negative), the one at `index` of the list ordered
// by left edge then top edge, or nothing; returns the number of entries now in `out`.
int SelectMonitors(const std::vector<platform::Rect>& monitors, MonitorList& out, int index);
int GetMonitorList(MonitorList& out, int index);
// Union of the list's rectangles (all zero for an empty list).
platform::Rect BoundingRect(const MonitorList& list);
platform::Rect GetMonitorsBoundingRect(int index);
// {0, 0, largest width, largest height} over GetMonitorList(index).
platform::Rect GetLargestMonitorSize(int index);
// Where the host window goes inside a parent that covers the desktop `desk` with its origin
// at the desktop's top-left corner.
platform::Rect PlaceInDesktop(const platform::Rect& monitor, const platform::Rect& desk);
// The host window's rectangle in root coordinates for `monitor` on the desktop `desk`.
platform::Rect HostPlacement(const platform::Rect& monitor, const platform::Rect& desk);

// The window holding the desktop's icons: another program's desktop window when there is one,
// else the root (our own window is then the desktop). Cached while it exists.
platform::WindowId FindDesktopDefView();
// The window our host goes directly above when it is the desktop: the root when no other
// program's desktop window would cover ours, else 0. Cached while it exists.
platform::WindowId FindDesktopWorkerW();
// Forgets the cached windows (tests start from a clean desktop).
void ResetDesktopCache();

// Builds the host window for `index` (unmapped; the application object shows it) and runs
// BQApplication::Init. False when no window could be made or Init failed.
bool InitApplication(const std::optional<std::string>& scene_path, int index);
