// The program's own texts and the tray menu's table.
#include "app/UiStrings.h"

#include <array>

namespace {

// Read by the overloads without a language parameter. A text already placed in a tip, menu or
// button keeps its language until it is built again.
uint16_t g_language = kLangEnglish;

struct Entry {
  uint16_t language;
  uint32_t id;
  const char* text;
};

// The string table. A language may leave an id out; English then stands in.
constexpr Entry kStrings[] = {
    {kLangEnglish, IDS_RESUME, "Resume"},
    {kLangEnglish, IDS_BALLOON_TEXT, "Glimvane is running"},
    {kLangEnglish, IDS_BALLOON_TITLE, "Glimvane"},
    {kLangEnglish, IDS_TIP_ONE_MONITOR, "Glimvane"},
    {kLangEnglish, IDS_TIP_LEFT, "Glimvane: Left monitor"},
    {kLangEnglish, IDS_TIP_MIDDLE, "Glimvane: Middle monitor"},
    {kLangEnglish, IDS_TIP_RIGHT, "Glimvane: Right monitor"},

    {kLangFrench, IDS_RESUME, "Reprendre"},
    {kLangFrench, IDS_BALLOON_TEXT, "Glimvane actif"},
    {kLangFrench, IDS_BALLOON_TITLE, "Glimvane"},
    {kLangFrench, IDS_TIP_ONE_MONITOR, "Glimvane"},
    {kLangFrench, IDS_TIP_LEFT, "Glimvane: Left monitor"},
    {kLangFrench, IDS_TIP_MIDDLE, "Glimvane: Middle monitor"},
    {kLangFrench, IDS_TIP_RIGHT, "Glimvane: Right monitor"},

    {kLangRussian, IDS_RESUME, "Запустить"},
    {kLangRussian, IDS_BALLOON_TEXT, "Glimvane запущены"},
    {kLangRussian, IDS_BALLOON_TITLE, "Glimvane"},
    {kLangRussian, IDS_TIP_ONE_MONITOR, "Glimvane"},
    {kLangRussian, IDS_TIP_LEFT, "Glimvane: Левый монитор"},
    {kLangRussian, IDS_TIP_MIDDLE, "Glimvane: Средний монитор"},
    {kLangRussian, IDS_TIP_RIGHT, "Glimvane: Правый монитор"},

    {kLangChinese, IDS_RESUME, "继续"},
    {kLangChinese, IDS_BALLOON_TEXT, "Glimvane 正在运行"},
    {kLangChinese, IDS_BALLOON_TITLE, "Glimvane"},
    {kLangChinese, IDS_TIP_ONE_MONITOR, "Glimvane"},
    {kLangChinese, IDS_TIP_LEFT, "Glimvane：左侧监视器"},
    {kLangChinese, IDS_TIP_MIDDLE, "Glimvane：中间监视器"},
    {kLangChinese, IDS_TIP_RIGHT, "Glimvane：右侧监视器"},
};

// Every language needs a text here: unlike kStrings there is no English fallback for a single
// item, and TrayMenuModel builds a std::string from the pointer, which must not be null.
struct MenuRow {
  uint32_t command;
  const char* english;
  const char* french;
  const char* russian;
  const char* chinese;
};

// Menu 102 by position.
constexpr MenuRow kMenu[] = {
    {ID_CHANGE_WALLPAPER, "Change Wallpaper...", "Changer le fond d’écran", "Сменить обои...",
     "更换壁纸..."},
    {ID_SETTINGS, "Settings...", "Paramètres...", "Настройки...", "设置..."},
    {ID_PAUSE, "Pause", "Mettre en pause", "Пауза", "暂停"},
    {ID_MUTE, "Mute Sound", "Désactiver le son", "Отключить звук", "静音"},
    {ID_CREATE_WALLPAPER, "Create Wallpaper...", "Créer un fond d’écran...", "Создать обои...",
     "创建壁纸..."},
    {ID_EXIT, "Exit", "Quitter", "Выход", "退出"},
};

const char* MenuText(const MenuRow& row, uint16_t language) {
  switch (language) {
    case kLangFrench: return row.french;
    case kLangRussian: return row.russian;
    case kLangChinese: return row.chinese;
    default: return row.english;
  }
}

const char* Find(uint16_t language, uint32_t id) {
  for (const Entry& entry : kStrings) {
    if (entry.language == language && entry.id == id) return entry.text;
  }
  return nullptr;
}

// At most 259 characters, never cutting a UTF-8 sequence.
std::string Bounded(const char* text) {
  std::string out;
  size_t characters = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. In "é"
    // (C3 A9) only C3 counts. The loop ends at the first byte of character 260, so the one before
    // it is whole.
    const bool starts = (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
    if (starts && ++characters > 259) break;
    out.push_back(*p);
  }
  return out;
}

// Rounds halves away from zero. Integer division truncates, so half the divisor is added with the
// product's sign: 6 over 4 gives (6 + 2) / 4 = 2, and -6 over 4 gives -2. The product is 64-bit so
// that it cannot overflow.
int RoundDiv(int value, int base, int divisor) {
  const long long product = static_cast<long long>(value) * base;
  return static_cast<int>((product + (product >= 0 ? divisor / 2 : -(divisor / 2))) / divisor);
}

}  // namespace

int LanguageIndexOfSetting(const std::string& lang) {
  if (lang == "russian") return 4;
  if (lang == "french") return 2;
  if (lang == "schinese") return 5;
  return 0;
}

// Takes the index from LanguageIndexOfSetting, not a language id. The two differ: index 4 is
// Russian, while id 4 is kLangChinese.
void SetUiLanguage(int index) {
  switch (index) {
    case 2: g_language = kLangFrench; break;
    case 4: g_language = kLangRussian; break;
    case 5: g_language = kLangChinese; break;
    default: g_language = kLangEnglish; break;
  }
}

uint16_t UiLanguage() { return g_language; }

std::string GetLocalizedString(uint32_t id, uint16_t language) {
  const char* text = Find(language, id);
  if (text == nullptr) text = Find(kLangEnglish, id);
  return text == nullptr ? std::string() : Bounded(text);
}

std::string GetLocalizedString(uint32_t id) { return GetLocalizedString(id, g_language); }

std::vector<MenuItemModel> TrayMenuModel(bool muted, bool paused, uint16_t language) {
  std::vector<MenuItemModel> items;
  for (const MenuRow& row : kMenu) {
    MenuItemModel item;
    item.command = row.command;
    item.text = MenuText(row, language);
    items.push_back(item);
  }
  // Items are addressed by position, so moving a row of kMenu means changing kPauseItemPosition
  // and kMuteItemPosition too.
  items[kMuteItemPosition].checked = muted;
  items[kPauseItemPosition].ownMarks = true;
  if (paused) {
    // The command stays ID_PAUSE in both states, so it does not by itself tell pausing from
    // resuming.
    items[kPauseItemPosition].text = GetLocalizedString(IDS_RESUME, language);
    items[kPauseItemPosition].checked = true;
  }
  return items;
}

std::vector<MenuItemModel> TrayMenuModel(bool muted, bool paused) {
  return TrayMenuModel(muted, paused, g_language);
}

TrayIconChoice ChooseTrayIcon(int monitor_count, int monitor_index) {
  if (monitor_count <= 1) return {IDI_TRAY, IDS_TIP_ONE_MONITOR};
  if (monitor_index == 0) return {IDI_TRAY_LEFT, IDS_TIP_LEFT};
  // With two monitors index 1 is the right one and falls through; with three it is the middle and
  // index 2 the right.
  if (monitor_index == 1 && monitor_count >= 3) return {IDI_TRAY_MIDDLE, IDS_TIP_MIDDLE};
  return {IDI_TRAY_RIGHT, IDS_TIP_RIGHT};
}

// Each value is rounded on its own. With base units 7 and 15 the button's {44, 12, 84, 17} becomes
// x 77, y 23 (from 22.5), width 147 and height 32 (from 31.875).
PixelRect DialogUnitsToPixels(const DialogUnitsRect& rect, int base_x, int base_y) {
  return {RoundDiv(rect.x, base_x, 4), RoundDiv(rect.y, base_y, 8),
          RoundDiv(rect.width, base_x, 4), RoundDiv(rect.height, base_y, 8)};
}

// These texts stand outside kStrings, so a new language needs a case here as well as in MenuText
// and SetUiLanguage; without one the button is English.
std::string ExitPreviewButtonText(uint16_t language) {
  switch (language) {
    case kLangFrench: return "Quitter l’aperçu";
    case kLangRussian: return "Выйти из просмотра";
    case kLangChinese: return "退出预览";
    default: return "Exit Preview";
  }
}

std::string ExitPreviewButtonText() { return ExitPreviewButtonText(g_language); }

// bottom is one past the last row, so it equals top + height and the result is 2 * top - height.
int ExitPreviewDialogTop(int top, int bottom) { return 3 * top - bottom; }
