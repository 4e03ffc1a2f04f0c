// Language choice, string table with its English fallback, the tray menu's model, the tray
// icon and tip per monitor, and the Exit Preview dialog's layout.
#include "app/UiStrings.h"

#include <gtest/gtest.h>

namespace {

// The setting must match exactly: "Russian", "FRENCH" and "french " with a trailing space all end
// up as English, like an empty or unlisted name.
TEST(UiLanguage, SettingValueChoosesTheLanguage) {
  struct Case {
    const char* lang;
    uint16_t language;
  } cases[] = {
      {"russian", kLangRussian}, {"french", kLangFrench}, {"schinese", kLangChinese},
      {"", kLangEnglish},        {"Russian", kLangEnglish}, {"german", kLangEnglish},
      {"french ", kLangEnglish}, {"FRENCH", kLangEnglish},
  };
  for (const Case& c : cases) {
    // The setting name becomes an index and SetUiLanguage turns that into the language id. The
    // choice persists between calls, so each row must set it before reading it back.
    SetUiLanguage(LanguageIndexOfSetting(c.lang));
    EXPECT_EQ(UiLanguage(), c.language) << c.lang;
  }
  SetUiLanguage(3);  // an index no row maps to
  EXPECT_EQ(UiLanguage(), kLangEnglish);
}

TEST(UiStrings, EveryLanguageHasEveryStringWithTheRightTips) {
  struct Case {
    uint16_t language;
    const char* resume;
    const char* balloon;
    const char* left;
    const char* middle;
    const char* right;
  } cases[] = {
      {kLangEnglish, "Resume", "Glimvane is running", "Glimvane: Left monitor",
       "Glimvane: Middle monitor", "Glimvane: Right monitor"},
      // French keeps the English monitor tips.
      {kLangFrench, "Reprendre", "Glimvane actif", "Glimvane: Left monitor",
       "Glimvane: Middle monitor", "Glimvane: Right monitor"},
      {kLangRussian, "Запустить", "Glimvane запущены", "Glimvane: Левый монитор",
       "Glimvane: Средний монитор", "Glimvane: Правый монитор"},
      {kLangChinese, "继续", "Glimvane 正在运行", "Glimvane：左侧监视器", "Glimvane：中间监视器",
       "Glimvane：右侧监视器"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is passed in on each lookup, so these checks do not depend on what
    // SetUiLanguage last chose.
    EXPECT_EQ(GetLocalizedString(IDS_RESUME, c.language), c.resume);
    EXPECT_EQ(GetLocalizedString(IDS_BALLOON_TEXT, c.language), c.balloon);
    // The balloon title and the one-monitor tip are the bare name in all four languages, so they
    // need no column in the table.
    EXPECT_EQ(GetLocalizedString(IDS_BALLOON_TITLE, c.language), "Glimvane");
    EXPECT_EQ(GetLocalizedString(IDS_TIP_ONE_MONITOR, c.language), "Glimvane");
    EXPECT_EQ(GetLocalizedString(IDS_TIP_LEFT, c.language), c.left);
    EXPECT_EQ(GetLocalizedString(IDS_TIP_MIDDLE, c.language), c.middle);
    EXPECT_EQ(GetLocalizedString(IDS_TIP_RIGHT, c.language), c.right);
  }
}

// The two kinds of miss differ: an unlisted language such as 1031 still yields the English text,
// while an id without a string yields an empty one, even for a listed language.
TEST(UiStrings, UnknownLanguageFallsBackToEnglishAndUnknownIdIsEmpty) {
  EXPECT_EQ(GetLocalizedString(IDS_RESUME, 1031), "Resume");
  EXPECT_EQ(GetLocalizedString(IDS_TIP_RIGHT, 1031), "Glimvane: Right monitor");
  EXPECT_EQ(GetLocalizedString(7, kLangFrench), "");
  EXPECT_EQ(GetLocalizedString(0, kLangEnglish), "");
}

TEST(TrayMenu, ItemsInOrderPerLanguage) {
  struct Case {
    uint16_t language;
    std::vector<std::string> texts;
  } cases[] = {
      {kLangEnglish,
       {"Change Wallpaper...", "Settings...", "Pause", "Mute Sound", "Create Wallpaper...",
        "Exit"}},
      {kLangFrench,
       {"Changer le fond d’écran", "Paramètres...", "Mettre en pause", "Désactiver le son",
        "Créer un fond d’écran...", "Quitter"}},
      {kLangRussian,
       {"Сменить обои...", "Настройки...", "Пауза", "Отключить звук", "Создать обои...",
        "Выход"}},
      {kLangChinese, {"更换壁纸...", "设置...", "暂停", "静音", "创建壁纸...", "退出"}},
      {1031,
       {"Change Wallpaper...", "Settings...", "Pause", "Mute Sound", "Create Wallpaper...",
        "Exit"}},
  };
  // Command ids in menu order. They stay the same whatever the language, so only the texts vary
  // between the rows above.
  const uint32_t commands[] = {40017, 40008, 40018, 40019, 40020, 40001};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const std::vector<MenuItemModel> items = TrayMenuModel(false, false, c.language);
    // Stops the test on a wrong count, because the loop below indexes six commands and six texts
    // by the menu's own size.
    ASSERT_EQ(items.size(), 6u);
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].command, commands[i]);
      EXPECT_EQ(items[i].text, c.texts[i]);
      EXPECT_FALSE(items[i].checked);
      // Only the third item, Pause, has ownMarks set.
      EXPECT_EQ(items[i].ownMarks, i == 2);
    }
  }
}

// Mute and pause are independent flags: muting only checks item 3, while pausing both checks item
// 2 and swaps its text for the Resume string.
TEST(TrayMenu, MuteChecksAndPauseReadsResume) {
  struct Case {
    bool muted, paused;
    uint16_t language;
    const char* pauseText;
  } cases[] = {
      {true, false, kLangEnglish, "Pause"},   {false, true, kLangEnglish, "Resume"},
      {true, true, kLangFrench, "Reprendre"}, {false, true, kLangRussian, "Запустить"},
      {true, true, kLangChinese, "继续"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pauseText);
    const std::vector<MenuItemModel> items = TrayMenuModel(c.muted, c.paused, c.language);
    EXPECT_EQ(items[3].checked, c.muted);
    EXPECT_EQ(items[2].checked, c.paused);
    EXPECT_EQ(items[2].text, c.pauseText);
    // The command stays ID_PAUSE even while the text reads Resume, so one id covers both
    // directions of the toggle.
    EXPECT_EQ(items[2].command, static_cast<uint32_t>(ID_PAUSE));
  }
}

// With zero or one monitor the index is ignored and the result is 101 with tip 303. With more,
// index 0 is left, the last index is right and those between are middle: of four monitors, 1 gives
// 335 and 3 gives 336. An index of -1 with two monitors counts as right.
TEST(TrayIcon, IconAndTipByMonitorCountAndIndex) {
  struct Case {
    int count, index, icon;
    uint32_t tip;
  } cases[] = {
      {1, 0, 101, 303},  {1, -1, 101, 303}, {0, 0, 101, 303},  {2, 0, 334, 304},
      {2, 1, 336, 306},  {3, 0, 334, 304},  {3, 1, 335, 305},  {3, 2, 336, 306},
      {2, -1, 336, 306}, {4, 3, 336, 306},  {4, 1, 335, 305},
  };
  for (const Case& c : cases) {
    const TrayIconChoice choice = ChooseTrayIcon(c.count, c.index);
    EXPECT_EQ(choice.icon, c.icon) << c.count << " " << c.index;
    EXPECT_EQ(choice.tip, c.tip) << c.count << " " << c.index;
  }
  // Two monitors, instance 1, French: the English right-monitor tip.
  EXPECT_EQ(GetLocalizedString(ChooseTrayIcon(2, 1).tip, kLangFrench), "Glimvane: Right monitor");
}

TEST(ExitPreviewDialog, GeometryInPixelsForCommonFonts) {
  // Base units 6 x 13 (8 pt at 96 dpi) and 7 x 16 (larger fonts).
  EXPECT_EQ(DialogUnitsToPixels(kExitPreviewDialog, 6, 13), (PixelRect{0, 0, 213, 67}));
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height. A width of 84 units gives 84 * 6 / 4 = 126 here and 84 * 7 / 4 = 147 with the larger
  // font. Halves round up: a top of 12 units is 19.5, so 20.
  EXPECT_EQ(DialogUnitsToPixels(kExitPreviewButton, 6, 13), (PixelRect{66, 20, 126, 28}));
  EXPECT_EQ(DialogUnitsToPixels(kExitPreviewIcon, 6, 13), (PixelRect{14, 16, 32, 33}));
  EXPECT_EQ(DialogUnitsToPixels(kExitPreviewButton, 7, 16), (PixelRect{77, 24, 147, 34}));
  // The button lies inside the dialog.
  const PixelRect dialog = DialogUnitsToPixels(kExitPreviewDialog, 7, 16);
  const PixelRect button = DialogUnitsToPixels(kExitPreviewButton, 7, 16);
  // Button coordinates are relative to the dialog, so its far edges, 77 + 147 = 224 and 24 + 34 =
  // 58, compare directly with the dialog's size.
  EXPECT_LE(button.x + button.width, dialog.width);
  EXPECT_LE(button.y + button.height, dialog.height);
  // Both pairs are 67 apart, the dialog's height above. Twice the first argument less that height
  // gives 600 - 67 = 533 and 20 - 67 = -47; the negative result is not clamped to zero.
  EXPECT_EQ(ExitPreviewDialogTop(300, 367), 533);
  EXPECT_EQ(ExitPreviewDialogTop(10, 77), -47);
}

// The button text follows the same English fallback as the string table.
TEST(ExitPreviewDialog, ButtonTextPerLanguage) {
  EXPECT_EQ(ExitPreviewButtonText(kLangEnglish), "Exit Preview");
  EXPECT_EQ(ExitPreviewButtonText(kLangFrench), "Quitter l’aperçu");
  EXPECT_EQ(ExitPreviewButtonText(kLangRussian), "Выйти из просмотра");
  EXPECT_EQ(ExitPreviewButtonText(kLangChinese), "退出预览");
  EXPECT_EQ(ExitPreviewButtonText(1031), "Exit Preview");
}

}  // namespace
