// The tray icon, its menu and the Exit Preview dialog.
#include "app/Tray.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "app/BQApplication.h"
#include "app/Log.h"
#include "app/Settings.h"
#include "platform/resources/ResourceModule.h"

// A picture that is absent and one Qt cannot decode both leave the pixmap null, so the drawn disc
// replaces either and the result is never null.
QPixmap OwnPicture(int id) {
  QPixmap pixmap;
  if (const auto bytes = platform::FindResource(nullptr, platform::kTypeDDS,
                                                static_cast<uint16_t>(id))) {
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                        static_cast<uint>(bytes->size()));
  }
  if (pixmap.isNull()) {
    const int size = id == IDI_DIALOG ? 32 : 16;
    pixmap = QPixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2e, 0x9e, 0x6f));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, size - 2, size - 2);
  }
  return pixmap;
}

TrayIcon::TrayIcon(BQApplication& app, const TrayIconChoice& choice)
    : app_(app), icon_(std::make_unique<QSystemTrayIcon>()) {
  // The checked state of the Pause action picks the picture: off shows the cleared mark, on the
  // set one. BuildMenu therefore only has to set the state.
  pause_marks_.addPixmap(OwnPicture(IDB_PAUSE_CLEARED), QIcon::Normal, QIcon::Off);
  pause_marks_.addPixmap(OwnPicture(IDB_PAUSE_SET), QIcon::Normal, QIcon::On);
  icon_->setIcon(QIcon(OwnPicture(choice.icon)));
  icon_->setToolTip(QString::fromStdString(GetLocalizedString(choice.tip)).left(127));
  // Clicks go through the application, whose OnTrayNotify comes back to OpenMenu, so both mouse
  // buttons end in the same menu.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // A left or right click opens the menu; other notifications are ignored.
                     if (reason == QSystemTrayIcon::Trigger) app_.OnTrayNotify(kTrayLeftButtonUp);
                     if (reason == QSystemTrayIcon::Context) app_.OnTrayNotify(kTrayRightButtonUp);
                   });
  icon_->show();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    GetLogStream().Trace("BQApplication::AddTrayIcon", "tray host", 0);
  }
  icon_->showMessage(QString::fromStdString(GetLocalizedString(IDS_BALLOON_TITLE)).left(63),
                     QString::fromStdString(GetLocalizedString(IDS_BALLOON_TEXT)).left(255),
                     QSystemTrayIcon::NoIcon);
}

TrayIcon::~TrayIcon() {
  if (icon_) icon_->hide();
}

// Rebuilds the menu at each opening so that the mute mark and the Pause or Resume text are
// current. The previous menu and its actions are deleted here, so a pointer from Menu() does not
// survive the next opening.
void TrayIcon::BuildMenu() {
  menu_ = std::make_unique<QMenu>();
  for (const MenuItemModel& item : TrayMenuModel(DWORD_KEY<RK_Mute>().Get(), app_.paused)) {
    QAction* action = menu_->addAction(QString::fromStdString(item.text));
    // Mute is checkable only while muted; Pause is always checkable because its two pictures
    // depend on the state.
    action->setCheckable(item.checked || item.ownMarks);
    action->setChecked(item.checked);
    if (item.ownMarks) action->setIcon(pause_marks_);
    action->setData(static_cast<uint>(item.command));
    const uintptr_t command = item.command;
    // Queued: the menu closes before the command runs (Exit destroys the menu's owner).
    QObject::connect(action, &QAction::triggered, this, [this, command] {
      // With this as the context object, Qt discards the pending call if the tray icon is
      // destroyed first.
      QMetaObject::invokeMethod(
          this, [this, command] { app_.ProcessMessage(WM_COMMAND, command, 0); },
          Qt::QueuedConnection);
    });
  }
}

void TrayIcon::OpenMenu() {
  BuildMenu();
  // popup returns at once, so the menu has to live on in menu_.
  menu_->popup(QCursor::pos());
}

ExitPreviewDialog::ExitPreviewDialog(BQApplication& app)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), app_(app) {
  setWindowTitle("Glimvane");
  // Dialog units from the font's base units, as the dialog's layout is given in them.
  const QFontMetrics metrics(font());
  const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The average letter width: the width of 52 letters divided by 26 is twice the average, and (n +
  // 1) / 2 halves it with rounding. A width of 364 gives 14, then 7.
  const int base_x = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
  const int base_y = metrics.height();
  const PixelRect size = DialogUnitsToPixels(kExitPreviewDialog, base_x, base_y);
  setFixedSize(size.width, size.height);
  const PixelRect icon_rect = DialogUnitsToPixels(kExitPreviewIcon, base_x, base_y);
  auto* icon = new QLabel(this);
  icon->setPixmap(OwnPicture(IDI_DIALOG));
  icon->setGeometry(icon_rect.x, icon_rect.y, icon_rect.width, icon_rect.height);
  const PixelRect button_rect = DialogUnitsToPixels(kExitPreviewButton, base_x, base_y);
  button_ = new QPushButton(QString::fromStdString(ExitPreviewButtonText()), this);
  button_->setGeometry(button_rect.x, button_rect.y, button_rect.width, button_rect.height);
  button_->setDefault(true);
  button_->setAutoDefault(true);
  QObject::connect(button_, &QPushButton::clicked, this, [this] {
    // Posted rather than called, so the click has been fully handled before WM_CLOSE is processed,
    // whatever that does to the dialog.
    QMetaObject::invokeMethod(
        this, [this] { app_.ProcessMessage(WM_CLOSE, 0, 0); }, Qt::QueuedConnection);
  });
}

void ExitPreviewDialog::keyPressEvent(QKeyEvent* event) {
  // Enter (OK) and Escape (Cancel) close the preview like the button.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    button_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

int BQApplication::ShowMainDialog() {
  // Widgets need a QApplication; when the process has only a QCoreApplication, the dialog is
  // skipped and the call still returns 1.
  if (previewMode && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    exitPreviewDialog_ = std::make_unique<ExitPreviewDialog>(*this);
    // Centred over the screen on creation, then moved down to 3 * top - bottom: one height of
    // its own above the screen's bottom edge.
    exitPreviewDialog_->adjustSize();
    const QRect screen = exitPreviewDialog_->screen() != nullptr
                             ? exitPreviewDialog_->screen()->geometry()
                             : QRect(0, 0, 1024, 768);
    QRect rect(QPoint(0, 0), exitPreviewDialog_->size());
    rect.moveCenter(screen.center());
    // QRect::bottom() is the last row inside, hence the + 1. For an 80-pixel dialog on a screen
    // from 0 to 1080: top 500, bottom 580, new top 3 * 500 - 580 = 920, which leaves 80 pixels
    // below it.
    exitPreviewDialog_->move(rect.left(), ExitPreviewDialogTop(rect.top(), rect.bottom() + 1));
    exitPreviewDialog_->show();
  }
  GetLogStream().Success("BQApplication::ShowMainDialog");
  FlushLog();
  return 1;
}

// Every path returns true: an icon that is switched off, or impossible without a QApplication,
// does not count as a failure.
bool BQApplication::AddTrayIcon() {
  if (!showTrayIcon) return true;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    tray_ = std::make_unique<TrayIcon>(*this, ChooseTrayIcon(MonitorCount(), monitorIndex));
  }
  GetLogStream().Success("BQApplication::AddTrayIcon");
  return true;
}

// Destroying the TrayIcon hides it first; OnTrayNotify then finds tray_ null and does nothing.
void BQApplication::RemoveTrayIcon() { tray_.reset(); }

void BQApplication::OnTrayNotify(intptr_t l_param) {
  if (l_param != kTrayLeftButtonUp && l_param != kTrayRightButtonUp) return;
  if (tray_) tray_->OpenMenu();
}

TrayIcon* BQApplication::Tray() const { return tray_.get(); }
ExitPreviewDialog* BQApplication::PreviewDialog() const { return exitPreviewDialog_.get(); }
