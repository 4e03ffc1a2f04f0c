// Host window class names, monitors, desktop discovery and InitApplication.
#include "app/DesktopHost.h"

#include <algorithm>

#include "app/BQApplication.h"
#include "app/CommandLine.h"
#include "app/Log.h"
#include "app/Settings.h"

namespace {

platform::DesktopConnection* g_desktop = nullptr;
platform::WindowId g_def_view = 0;
platform::WindowId g_worker = 0;

}  // namespace

std::string HostClassName(bool preview, int index) {
  std::string name = preview ? "QuorManager_prv" : "QuorManager";
  if (index >= 0) name.append("_").append(std::to_string(index));
  return name;
}

platform::DesktopConnection& Desktop() { return *g_desktop; }
void SetDesktop(platform::DesktopConnection* connection) {
  g_desktop = connection;
  ResetDesktopCache();
}

int SelectMonitors(const std::vector<platform::Rect>& monitors, MonitorList& out, int index) {
  MonitorList all;
  for (size_t i = 0; i < monitors.size(); ++i) {
    all.push_back(MonitorEntry{static_cast<int>(i), monitors[i]});
  }
  std::stable_sort(all.begin(), all.end(), [](const MonitorEntry& a, const MonitorEntry& b) {
    if (a.rect.left != b.rect.left) return a.rect.left < b.rect.left;
    return a.rect.top < b.rect.top;
  });
  out.clear();
  if (index < 0) {
    out = std::move(all);
  } else if (static_cast<size_t>(index) < all.size()) {
    out.push_back(all[static_cast<size_t>(index)]);
  }
  return static_cast<int>(out.size());
}

int GetMonitorList(MonitorList& out, int index) {
  return SelectMonitors(Desktop().Monitors(), out, index);
}

platform::Rect BoundingRect(const MonitorList& list) {
  if (list.empty()) return {};
  platform::Rect r = list.front().rect;
  for (const MonitorEntry& m : list) {
    r.left = std::min(r.left, m.rect.left);
    r.top = std::min(r.top, m.rect.top);
    r.right = std::max(r.right, m.rect.right);
    r.bottom = std::max(r.bottom, m.rect.bottom);
  }
  return r;
}

platform::Rect GetMonitorsBoundingRect(int index) {
  MonitorList list;
  GetMonitorList(list, index);
  return BoundingRect(list);
}

platform::Rect GetLargestMonitorSize(int index) {
  MonitorList list;
  GetMonitorList(list, index);
  platform::Rect r;
  for (const MonitorEntry& m : list) {
    r.right = std::max(r.right, m.rect.Width());
    r.bottom = std::max(r.bottom, m.rect.Height());
  }
  return r;
}

platform::Rect PlaceInDesktop(const platform::Rect& monitor, const platform::Rect& desk) {
  const int x = monitor.left - desk.left;
  const int y = monitor.top - desk.top;
  return platform::Rect{x, y, x + monitor.Width(), y + monitor.Height()};
}

platform::Rect HostPlacement(const platform::Rect& monitor, const platform::Rect& desk) {
  // The root is the parent; its origin is the root's, not the desktop's.
  const platform::Rect inside = PlaceInDesktop(monitor, desk);
  return platform::Rect{inside.left + desk.left, inside.top + desk.top, inside.right + desk.left,
                        inside.bottom + desk.top};
}

platform::WindowId FindDesktopDefView() {
  if (g_def_view != 0 && Desktop().IsWindow(g_def_view)) return g_def_view;
  // Every window whose class starts with "QuorManager" is one of ours (another monitor's).
  g_def_view = Desktop().FindForeignDesktopWindow(kHostClassPrefix);
  // Nobody else draws the desktop: the icons, when the program shows them, are its own.
  if (g_def_view == 0) g_def_view = Desktop().Root();
  return g_def_view;
}

platform::WindowId FindDesktopWorkerW() {
  if (g_worker != 0 && Desktop().IsWindow(g_worker)) return g_worker;
  g_worker = 0;
  // Another program's desktop window would cover ours: then there is no place behind the
  // icons and the caller falls back to the icon view.
  if (Desktop().FindForeignDesktopWindow(kHostClassPrefix) == 0) g_worker = Desktop().Root();
  return g_worker;
}

void ResetDesktopCache() {
  g_def_view = 0;
  g_worker = 0;
}

bool InitApplication(const std::optional<std::string>& scene_path, int index) {
  log_stream& log = GetLogStream();
  const bool preview = IsPreviewPath(scene_path);
  const std::string class_name = HostClassName(preview, index);

  platform::WindowId parent =
      DWORD_KEY<RK_OldIcnRnd>().Get() ? FindDesktopDefView() : FindDesktopWorkerW();
  if (parent == 0) {
    DWORD_KEY<RK_OldIcnRnd>().Set(true);
    parent = FindDesktopDefView();
  }
  if (parent == 0) {
    log.Error("InitApplication", "hLView", LogWindow(0));
    return false;
  }
  const platform::Rect parent_rect = Desktop().WindowRect(parent);
  log.Trace("InitApplication", "rc", parent_rect);

  const platform::Rect desk = GetMonitorsBoundingRect(-1);
  const platform::Rect mon = GetMonitorsBoundingRect(index);
  // The window is made at once where it belongs: a window manager may place a window that
  // moves after mapping differently from one that asked for its place from the start.
  const platform::Rect placement = HostPlacement(mon, desk);
  std::unique_ptr<platform::HostWindow> host =
      Desktop().CreateHostWindow(platform::HostWindowSpec{class_name, placement});
  log.Trace("InitApplication", "hVDWnd", LogWindow(host ? host->Id() : 0));
  if (!host) {
    log.Error("InitApplication", "hVDWnd", LogWindow(0));
    return false;
  }
  log.Trace("InitApplication", "rc_mb", mon);
  log.Trace("InitApplication", "rc_desk", desk);
  if (parent != Desktop().Root()) host->SetStackAbove(parent);
  host->Place(placement);
  return BQApplication::Instance().Init(std::move(host), scene_path, index) != 0;
}
