// The tray icon with its menu, and the Exit Preview dialog of a preview instance (Qt widgets).
// UI thread only.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "app/UiStrings.h"

class BQApplication;
class QMenu;
class QPushButton;
class QSystemTrayIcon;

// One of the program's own pictures by id; a plain drawn mark when the program carries none.
QPixmap OwnPicture(int id);

class TrayIcon : public QObject {
 public:
  TrayIcon(BQApplication& app, const TrayIconChoice& choice);
  ~TrayIcon() override;

  // Builds the menu from the model as it stands now and opens it at the cursor.
  void OpenMenu();
  // The menu as last built (null before the first opening).
  QMenu* Menu() const { return menu_.get(); }
  QSystemTrayIcon* Icon() const { return icon_.get(); }

 private:
  void BuildMenu();

  BQApplication& app_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> menu_;
  QIcon pause_marks_;
};

// The small dialog a preview instance shows: its icon and one "Exit Preview" button, which
// (as Enter and Escape do) closes the preview.
class ExitPreviewDialog : public QWidget {
 public:
  explicit ExitPreviewDialog(BQApplication& app);
  QPushButton* Button() const { return button_; }

 protected:
  void keyPressEvent(class QKeyEvent* event) override;

 private:
  BQApplication& app_;
  QPushButton* button_ = nullptr;
};
