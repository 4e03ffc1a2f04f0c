// The autostart entry of the program (an XDG autostart file per monitor) and the two
// companion programs started from the tray menu.
#pragma once

#include <string>
#include <vector>

// Brings an autostart entry written by an older version up to date; run at every start. A
// preview instance and an instance for all monitors (negative index) leave it alone.
void UpdateAutostart(bool preview, int monitor_index);

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::string AutostartFolder();

// In `folder`: when "Glimvane.desktop" exists, it is replaced by "Glimvane <index>.desktop"
// starting `program` with "-d -m <index>". False when there was nothing to do or the new
// entry could not be written (the old one then stays).
bool MigrateAutostartEntry(const std::string& folder, const std::string& program,
                           int monitor_index);

// The Exec value of a desktop entry for `program` with `arguments`: the program quoted, then
// the arguments, escaped as desktop entries want. Empty when the path holds a line break.
std::string DesktopEntryExec(const std::string& program, const std::vector<std::string>& arguments);

// The running program's full path and the folder it lies in.
std::string ModulePath();
std::string ModuleDirectory();

// The companion programs beside ours.
inline constexpr const char* kSettingsProgram = "Kestrin";
inline constexpr const char* kEditorProgram = "drevik";

// Starts `name` from `directory` with `arguments`, `directory` being its working folder. A
// missing or unstartable program writes a log line and returns false.
bool StartSibling(const std::string& directory, const std::string& name,
                  const std::vector<std::string>& arguments);
