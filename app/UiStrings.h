// The program's own texts: the UI language of the run, the string table, the tray menu's
// items, the tray icon and tip per monitor, and the Exit Preview dialog's layout. Texts are
// UTF-8. Pure data and functions; the Qt tray and dialog build on them (app/Tray.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Language ids of the texts we carry.
enum UiLanguageId : uint16_t {
  kLangChinese = 4,
  kLangEnglish = 1033,
  kLangFrench = 1036,
  kLangRussian = 1049
};

// The language index for a "Lang" value (exact, case-sensitive): "russian" 4, "french" 2,
// "schinese" 5, anything else 0.
int LanguageIndexOfSetting(const std::string& lang);
// 0 English, 2 French, 4 Russian, 5 Chinese; any other index leaves English.
void SetUiLanguage(int index);
uint16_t UiLanguage();

// String ids.
enum UiStringId : uint32_t {
  IDS_RESUME = 6,
  IDS_BALLOON_TEXT = 301,
  IDS_BALLOON_TITLE = 302,
  IDS_TIP_ONE_MONITOR = 303,
  IDS_TIP_LEFT = 304,
  IDS_TIP_MIDDLE = 305,
  IDS_TIP_RIGHT = 306
};

// The string in the UI language, or in English when that language lacks it; "" for an id
// nobody carries. At most 259 characters (whole UTF-8 sequences).
std::string GetLocalizedString(uint32_t id);
std::string GetLocalizedString(uint32_t id, uint16_t language);

// Tray menu commands.
enum MenuCommand : uint32_t {
  ID_EXIT = 40001,
  ID_SETTINGS = 40008,
  ID_CHANGE_WALLPAPER = 40017,
  ID_PAUSE = 40018,
  ID_MUTE = 40019,
  ID_CREATE_WALLPAPER = 40020
};

// Positions of the two items the menu marks.
inline constexpr int kPauseItemPosition = 2;
inline constexpr int kMuteItemPosition = 3;

struct MenuItemModel {
  uint32_t command = 0;
  std::string text;
  bool checked = false;
  // The Pause item carries its own pair of marks (bitmaps 331 and 332).
  bool ownMarks = false;
};

// The tray menu as it opens: its six items in order, in `language` (English when missing),
// the Mute item checked when muted, the Pause item reading "Resume" and checked when paused.
std::vector<MenuItemModel> TrayMenuModel(bool muted, bool paused, uint16_t language);
std::vector<MenuItemModel> TrayMenuModel(bool muted, bool paused);

// Icon and tip ids of an instance's tray icon.
struct TrayIconChoice {
  int icon = 0;
  uint32_t tip = 0;
};
TrayIconChoice ChooseTrayIcon(int monitor_count, int monitor_index);

// Icon and bitmap ids of the program's own resources.
enum UiPictureId : int {
  IDI_TRAY = 101,
  IDI_TRAY_LEFT = 334,
  IDI_TRAY_MIDDLE = 335,
  IDI_TRAY_RIGHT = 336,
  IDI_DIALOG = 329,
  IDB_PAUSE_CLEARED = 331,
  IDB_PAUSE_SET = 332
};

// The Exit Preview dialog, in dialog units: a rectangle relative to the dialog.
struct DialogUnitsRect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};
inline constexpr DialogUnitsRect kExitPreviewDialog{0, 0, 142, 41};
inline constexpr DialogUnitsRect kExitPreviewButton{44, 12, 84, 17};
inline constexpr DialogUnitsRect kExitPreviewIcon{9, 10, 21, 20};
inline constexpr int kExitPreviewButtonId = 1;
// Dialog units to pixels for a font's base units (average character width and height):
// x by base_x / 4, y by base_y / 8, rounded to nearest.
PixelRect DialogUnitsToPixels(const DialogUnitsRect& rect, int base_x, int base_y);
// The button's text in `language` (English when missing).
std::string ExitPreviewButtonText(uint16_t language);
std::string ExitPreviewButtonText();
// Where the dialog goes once created: its left edge stays and its top becomes
// 3 * top - bottom (screen coordinates of the rectangle right after creation).
int ExitPreviewDialogTop(int top, int bottom);
