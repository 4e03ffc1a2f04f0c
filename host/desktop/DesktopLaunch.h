// Opening what the icon view shows, through GIO: a file or folder with the user's default
// application for its type (GIO reads mimeapps.list itself; Qt's desktop services would need
// xdg-open), a launcher (.desktop file) by running its application, but only when it is the
// user's own and executable (as desktops do, so that a downloaded launcher cannot run a command
// by being double-clicked), and the applications offered for "Open With".
#pragma once

#include <string>
#include <vector>

namespace desktop {

// Opens `path` with its default application. False, with GIO's reason in `error`, when none
// could be started.
bool OpenWithDefault(const std::string& path, std::string* error = nullptr);
// A launcher the user may run: a ".desktop" file owned by the user with its execute bit set.
bool IsTrustedLauncher(const std::string& path);
// What a double-click or Enter does: a trusted launcher runs, anything else opens.
bool Activate(const std::string& path, std::string* error = nullptr);

struct AppChoice {
  std::string id;    // the application's desktop id ("org.example.Editor.desktop")
  std::string name;  // what the menu shows
};
// The applications registered for `path`'s content type, the default first.
std::vector<AppChoice> AppsFor(const std::string& path);
bool OpenWith(const std::string& appId, const std::string& path, std::string* error = nullptr);

// A launcher's Name (localized) and Icon; empty when it is not a readable desktop entry.
struct LauncherInfo {
  std::string name;
  std::string icon;
};
LauncherInfo ReadLauncher(const std::string& path);

}  // namespace desktop
