#include "host/desktop/VQ_Desktop.h"

#include <glib.h>
#include <xkbcommon/xkbcommon.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "host/desktop/DesktopLaunch.h"
#include "host/desktop/IconGeometry.h"
#include "host/desktop/IconListView.h"

namespace desktop {

namespace {

constexpr int kDefaultIconSize = 48;
// The space left free around the first cell, as desktops leave it.
constexpr int kCellMargin = 8;

Qt::KeyboardModifiers Modifiers(uint32_t state) {
  Qt::KeyboardModifiers m;
  if (state & platform::InputEvent::kShift) m |= Qt::ShiftModifier;
  if (state & platform::InputEvent::kControl) m |= Qt::ControlModifier;
  if (state & platform::InputEvent::kAlt) m |= Qt::AltModifier;
  if (state & platform::InputEvent::kSuper) m |= Qt::MetaModifier;
  return m;
}

Qt::MouseButtons HeldButtons(uint32_t state) {
  Qt::MouseButtons b;
  if (state & platform::InputEvent::kButton1) b |= Qt::LeftButton;
  if (state & platform::InputEvent::kButton2) b |= Qt::MiddleButton;
  if (state & platform::InputEvent::kButton3) b |= Qt::RightButton;
  return b;
}

Qt::MouseButton Button(uint32_t button) {
  switch (button) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    default: return Qt::NoButton;
  }
}

int KeyOf(uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_Return: return Qt::Key_Return;
    case XKB_KEY_KP_Enter: return Qt::Key_Enter;
    case XKB_KEY_Escape: return Qt::Key_Escape;
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return Qt::Key_Delete;
    case XKB_KEY_BackSpace: return Qt::Key_Backspace;
    case XKB_KEY_Tab: return Qt::Key_Tab;
    case XKB_KEY_ISO_Left_Tab: return Qt::Key_Backtab;
    case XKB_KEY_F2: return Qt::Key_F2;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return Qt::Key_Left;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return Qt::Key_Right;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return Qt::Key_Up;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return Qt::Key_Down;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return Qt::Key_Home;
    case XKB_KEY_End: case XKB_KEY_KP_End: return Qt::Key_End;
    case XKB_KEY_Page_Up: return Qt::Key_PageUp;
    case XKB_KEY_Page_Down: return Qt::Key_PageDown;
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R: return Qt::Key_Shift;
    case XKB_KEY_Control_L: case XKB_KEY_Control_R: return Qt::Key_Control;
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R: return Qt::Key_Alt;
    default: break;
  }
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return Qt::Key_A + int(keysym - XKB_KEY_a);
  if (keysym >= XKB_KEY_space && keysym <= XKB_KEY_asciitilde) return static_cast<int>(keysym);
  const uint32_t unicode = xkb_keysym_to_utf32(keysym);
  return unicode != 0 ? static_cast<int>(QChar::toUpper(unicode)) : Qt::Key_unknown;
}

// Qt without a desktop session takes "hicolor", which has no file-type icons: the theme GTK is
// set to, else Adwaita.
void UseDesktopIconTheme() {
  const QString current = QIcon::themeName();
  if (!current.isEmpty() && current != "hicolor") return;
  QString theme = "Adwaita";
  const QString settings = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                  "gtk-3.0/settings.ini");
  if (!settings.isEmpty()) {
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, settings.toLocal8Bit().constData(), G_KEY_FILE_NONE,
                                  nullptr)) {
      if (gchar* name =
              g_key_file_get_string(file, "Settings", "gtk-icon-theme-name", nullptr)) {
        if (name[0] != '\0') theme = QString::fromUtf8(name);
        g_free(name);
      }
    }
    g_key_file_free(file);
  }
  QIcon::setThemeName(theme);
}

platform::Rect ToRect(const QRect& r) {
  return platform::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

struct VQ_Desktop::State {
  IconViewHost* host = nullptr;
  std::unique_ptr<IconListView> view;
  QFileSystemModel* files = nullptr;  // owned by the view
  LauncherModel* model = nullptr;     // owned by the view
  std::unique_ptr<QFileSystemWatcher> storeWatcher;
  std::unique_ptr<IconPositionStore> store;
  std::string folder;

  OtherDesktop other;
  std::unique_ptr<OtherDesktopItems> otherItems;
  std::vector<ServedMonitor> monitors;
  platform::Rect hostRect;

  bool loaded = false;
  bool synced = false;  // the first Sync after the folder was read has run
  int itemCount = 0;
  bool shown = false;
  bool dirty = true;
  bool capturing = false;
  bool applying = false;

  // The icons being moved by a drag: their rows, where they were, where the press was.
  std::vector<QPersistentModelIndex> dragged;
  std::vector<QPoint> dragStart;
  bool moving = false;
  QPoint pressPos;
  // A finished move waiting for the next Sync to be stored and handed back (root positions).
  PositionMap moved;

  // The last press, for double-clicks (sent events carry none of their own).
  uint32_t lastPressTime = 0;
  QPoint lastPressPos;
  Qt::MouseButton lastPressButton = Qt::NoButton;
  bool lastPressValid = false;

  std::string pendingEdit;  // a new folder to rename as soon as it shows

  QModelIndex Root() const { return view->rootIndex(); }
  int Rows() const { return model->rowCount(Root()); }
  QModelIndex Row(int i) const { return model->index(i, 0, Root()); }
  std::string Name(const QModelIndex& index) const { return model->FileName(index); }
  QModelIndex Find(const std::string& name) const {
    for (int i = 0; i < Rows(); ++i) {
      if (Name(Row(i)) == name) return Row(i);
    }
    return {};
  }
  QPoint ToView(const Point& p) const { return QPoint(p.x - hostRect.left, p.y - hostRect.top); }
  Point ToRoot(const QPoint& p) const { return Point{p.x() + hostRect.left, p.y() + hostRect.top}; }
  bool InHost(const Point& p) const {
    return p.x >= hostRect.left && p.x < hostRect.right && p.y >= hostRect.top &&
           p.y < hostRect.bottom;
  }
  std::optional<Point> Position(const std::string& name) const {
    const auto m = moved.find(name);
    if (m != moved.end()) return m->second;
    return store->Find(name);
  }

  // QListView lays its items out afresh on many occasions (rows added, a resize, a new icon
  // size) and drops the free positions then: ours go back on every time. An icon of another
  // monitor, or one nobody has placed yet, is hidden.
  void ApplyPositions() {
    if (!view || applying) return;
    applying = true;
    // Hiding a row lays the view out again at the next position set, which would drop the
    // positions set before it: hide first, lay out once, then place.
    std::vector<std::pair<QModelIndex, Point>> shownRows;
    for (int i = 0; i < Rows(); ++i) {
      const QModelIndex index = Row(i);
      const std::optional<Point> p = Position(Name(index));
      const bool show = p && InHost(*p);
      if (view->isRowHidden(i) == show) view->setRowHidden(i, !show);
      if (show) shownRows.emplace_back(index, *p);
    }
    view->LayOutNow();
    for (const auto& [index, p] : shownRows) view->SetItemPosition(index, ToView(p));
    if (moving) {
      for (size_t i = 0; i < dragged.size(); ++i) {
        if (dragged[i].isValid()) view->SetItemPosition(dragged[i], dragStart[i]);
      }
    }
    applying = false;
    dirty = true;
  }

  std::vector<QModelIndex> Selected() const {
    std::vector<QModelIndex> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
      if (!view->isRowHidden(index.row())) rows.push_back(index);
    }
    return rows;
  }

  void OpenSelected() {
    for (const QModelIndex& index : Selected()) Open(index);
  }

  void Open(const QModelIndex& index) {
    std::string error;
    const std::string path = model->FilePath(index);
    if (!Activate(path, &error)) host->Log(true, "cannot open " + path + ": " + error);
  }

  void TrashSelected() {
    for (const QModelIndex& index : Selected()) {
      const QString path = QString::fromStdString(model->FilePath(index));
      if (!QFile::moveToTrash(path)) host->Log(true, "cannot move to the trash: " + path.toStdString());
    }
  }

  void NewFolder(const QPoint& at) {
    QDir dir(QString::fromStdString(folder));
    QString name = "New Folder";
    for (int n = 2; dir.exists(name); ++n) name = QString("New Folder %1").arg(n);
    if (!dir.mkdir(name)) {
      host->Log(true, "cannot make " + dir.filePath(name).toStdString());
      return;
    }
    // Stored before the next Sync sees the folder, so that it takes this place.
    store->Update({{name.toStdString(), ToRoot(Inside(at))}});
    pendingEdit = name.toStdString();
  }

  void ShowMenu(const QPoint& pos, const QPoint& global) {
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QModelIndex index = view->indexAt(pos);
    if (index.isValid() && !view->isRowHidden(index.row())) {
      const QPersistentModelIndex item(index);
      const std::string path = model->FilePath(index);
      menu->addAction("Open", [this] { OpenSelected(); });
      QMenu* with = menu->addMenu("Open With");
      for (const AppChoice& app : AppsFor(path)) {
        with->addAction(QString::fromStdString(app.name), [this, id = app.id, path] {
          std::string error;
          if (!OpenWith(id, path, &error)) host->Log(true, "cannot open " + path + ": " + error);
        });
      }
      with->setEnabled(!with->actions().isEmpty());
      menu->addAction("Rename", [this, item] {
        if (item.isValid()) view->edit(item);
      });
      menu->addSeparator();
      menu->addAction("Move to Trash", [this] { TrashSelected(); });
    } else {
      menu->addAction("New Folder", [this, pos] { NewFolder(pos); });
      menu->addAction("Open Desktop Folder", [this] {
        std::string error;
        if (!OpenWithDefault(folder, &error)) host->Log(true, "cannot open " + folder + ": " + error);
      });
    }
    QObject::connect(menu, &QMenu::aboutToHide, view.get(), [this] { dirty = true; });
    menu->popup(global);
  }

  void BeginMove() {
    dragged.clear();
    dragStart.clear();
    for (const QModelIndex& index : Selected()) {
      dragged.emplace_back(index);
      dragStart.push_back(view->visualRect(index).topLeft());
    }
    moving = !dragged.empty();
  }

  // A cell's top-left that keeps the whole cell on the host window: an icon moved past the
  // edge would be out of reach.
  QPoint Inside(const QPoint& p) const {
    const QSize cell = view->Delegate()->CellSize();
    return QPoint(std::clamp(p.x(), 0, std::max(hostRect.Width() - cell.width(), 0)),
                  std::clamp(p.y(), 0, std::max(hostRect.Height() - cell.height(), 0)));
  }

  void MoveBy(const QPoint& delta) {
    for (size_t i = 0; i < dragged.size(); ++i) {
      if (dragged[i].isValid()) view->SetItemPosition(dragged[i], Inside(dragStart[i] + delta));
    }
    dirty = true;
  }

  // The drag ends: a move by a distance waits for Sync; one that ends where it began leaves
  // nothing. The list is emptied at every release, so a drag never joins the next one.
  void EndMove(const QPoint& delta) {
    if (moving && delta != QPoint()) {
      for (size_t i = 0; i < dragged.size(); ++i) {
        if (dragged[i].isValid()) moved[Name(dragged[i])] = ToRoot(Inside(dragStart[i] + delta));
      }
    }
    CancelMove(false);
  }

  void CancelMove(bool restore) {
    if (restore) MoveBy(QPoint());
    moving = false;
    dragged.clear();
    dragStart.clear();
  }

  void StoreMoved() {
    if (moved.empty()) return;
    PositionMap done;
    done.swap(moved);
    store->Update(done);
    if (otherItems) otherItems->Write(done, monitors);
  }

  void Zoom(int direction) {
    const int size = StepIconSize(view->Delegate()->IconSize(), direction);
    if (size == view->Delegate()->IconSize()) return;
    view->Delegate()->SetIconSize(size);
    view->setIconSize(QSize(size, size));
    view->doItemsLayout();
    dirty = true;
  }

  void MatchOtherIconSize() {
    if (!otherItems) return;
    MatchIconSize(view->Delegate()->IconSize(), otherItems->IconSize(), [this](int direction) {
      Zoom(direction);
      return view->Delegate()->IconSize();
    });
  }

  // Places every icon without a position: the other program's place, else (in the instance
  // that places new icons) the first free cell. Returns the icons placed.
  PositionMap PlaceIcons(const PositionMap& others, bool preferOthers) {
    PositionMap placed;
    std::vector<std::string> unplaced;
    for (int i = 0; i < Rows(); ++i) {
      const std::string name = Name(Row(i));
      const auto theirs = others.find(name);
      const std::optional<Point> ours = store->Find(name);
      if (theirs != others.end() && (preferOthers || !ours)) {
        if (ours != theirs->second) placed[name] = theirs->second;
      } else if (!ours) {
        unplaced.push_back(name);
      }
    }
    if (unplaced.empty() || !host->PlacesNewIcons()) return placed;
    // Every icon with a place, ours and those just taken from the other program, is in the way.
    const QSize cell = view->Delegate()->CellSize();
    std::vector<platform::Rect> occupied;
    auto occupy = [&](const Point& p) {
      occupied.push_back({p.x, p.y, p.x + cell.width(), p.y + cell.height()});
    };
    for (const auto& [name, p] : store->Positions()) {
      if (placed.count(name) == 0) occupy(p);
    }
    for (const auto& [name, p] : placed) occupy(p);
    const platform::Rect area{hostRect.left + kCellMargin, hostRect.top + kCellMargin,
                              hostRect.right, hostRect.bottom};
    for (const std::string& name : unplaced) {
      const platform::Rect free = FirstFreeCell(occupied, area, cell.width(), cell.height());
      occupied.push_back(free);
      placed[name] = Point{free.left, free.top};
    }
    return placed;
  }

  void SetShown(bool on) {
    if (on == shown) return;
    shown = on;
    host->SetInteractive(on);
    if (!on) CancelMove(true);
    dirty = true;
  }

  void OnRenamed(const QString& from, const QString& to) {
    // Only a rename that happened moves the entry, and never over another icon's.
    const std::string a = from.toStdString(), b = to.toStdString();
    if (store->Rename(a, b) && otherItems) otherItems->Rename(a, b, monitors);
    view->Relayout();
  }
};

VQ_Desktop::VQ_Desktop() : s_(std::make_unique<State>()) {}
VQ_Desktop::~VQ_Desktop() { Detach(); }

std::string VQ_Desktop::DesktopFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

bool VQ_Desktop::Attached() const { return s_->view != nullptr; }
IconListView* VQ_Desktop::View() const { return s_->view.get(); }
bool VQ_Desktop::Loaded() const { return s_->loaded; }
bool VQ_Desktop::IconsShown() const { return s_->shown; }
int VQ_Desktop::IconSize() const {
  return s_->view ? s_->view->Delegate()->IconSize() : kDefaultIconSize;
}

std::optional<Point> VQ_Desktop::StoredPosition(const std::string& name) const {
  return s_->store ? s_->store->Find(name) : std::nullopt;
}

std::optional<Point> VQ_Desktop::ShownPosition(const std::string& name) const {
  if (!s_->view) return std::nullopt;
  const QModelIndex index = s_->Find(name);
  if (!index.isValid() || s_->view->isRowHidden(index.row())) return std::nullopt;
  const QPoint p = s_->view->visualRect(index).topLeft();
  return Point{p.x(), p.y()};
}

bool VQ_Desktop::Attach(IconViewHost& host, const std::string& folder,
                        const std::string& storePath) {
  Detach();
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
  State& s = *s_;
  s.host = &host;
  s.folder = folder;
  s.hostRect = host.HostRect();
  s.monitors = host.Monitors();
  s.store = std::make_unique<IconPositionStore>(storePath);
  s.store->Reload();
  UseDesktopIconTheme();

  s.view = std::make_unique<IconListView>();
  IconListView* view = s.view.get();
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->setWindowFlag(Qt::FramelessWindowHint);
  view->setIconSize(QSize(kDefaultIconSize, kDefaultIconSize));
  view->Delegate()->SetIconSize(kDefaultIconSize);
  // White labels on nothing: what is not an icon or a label stays transparent.
  QPalette palette = view->palette();
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
    palette.setColor(role, Qt::transparent);
  }
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(60, 120, 220, 170));
  view->setPalette(palette);
  view->viewport()->setAutoFillBackground(false);

  s.files = new QFileSystemModel(view);
  s.files->setReadOnly(false);
  s.files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
  s.model = new LauncherModel(view);
  s.model->setSourceModel(s.files);
  view->setModel(s.model);
  const QModelIndex root = s.files->setRootPath(QString::fromStdString(folder));
  view->setRootIndex(s.model->mapFromSource(root));
  if (!QFileInfo(QString::fromStdString(folder)).isDir()) s.loaded = true;  // nothing to read

  QObject::connect(s.files, &QFileSystemModel::directoryLoaded, view, [this](const QString& path) {
    if (QDir(path) == QDir(QString::fromStdString(s_->folder))) s_->loaded = true;
  });
  QObject::connect(s.files, &QFileSystemModel::fileRenamed, view,
                   [this](const QString&, const QString& from, const QString& to) {
                     s_->OnRenamed(from, to);
                   });
  auto changed = [this] { s_->dirty = true; };
  QObject::connect(s.model, &QAbstractItemModel::dataChanged, view, changed);
  QObject::connect(s.model, &QAbstractItemModel::rowsInserted, view, changed);
  QObject::connect(s.model, &QAbstractItemModel::rowsRemoved, view, changed);
  QObject::connect(s.model, &QAbstractItemModel::layoutChanged, view, changed);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view, changed);
  QObject::connect(view, &QAbstractItemView::activated, view, [this](const QModelIndex& index) {
    s_->Open(index);
  });

  view->onLayout = [this] { s_->ApplyPositions(); };
  view->onPaint = [this] {
    if (!s_->capturing) s_->dirty = true;
  };
  view->onStartDrag = [this] { s_->BeginMove(); };
  view->onContextMenu = [this](QPoint pos, QPoint global) { s_->ShowMenu(pos, global); };
  view->onOpenSelected = [this] { s_->OpenSelected(); };
  view->onTrashSelected = [this] { s_->TrashSelected(); };
  view->onZoom = [this](int direction) { s_->Zoom(direction); };

  // Other instances store positions too (the one that places new icons, a move on another
  // monitor): read them when the file changes. The folder is watched, as an atomic write
  // replaces the file.
  const QFileInfo storeFile(QString::fromStdString(storePath));
  QDir().mkpath(storeFile.absolutePath());
  s.storeWatcher = std::make_unique<QFileSystemWatcher>(QStringList{storeFile.absolutePath()});
  QObject::connect(s.storeWatcher.get(), &QFileSystemWatcher::directoryChanged, view, [this] {
    if (s_->store->Reload()) s_->ApplyPositions();
  });

  const QRect geometry(s.hostRect.left, s.hostRect.top, s.hostRect.Width(), s.hostRect.Height());
  view->setGeometry(geometry);
  view->show();  // off screen: the window is never mapped, the widgets lay out and paint
  return true;
}

void VQ_Desktop::Detach() {
  State& s = *s_;
  s.storeWatcher.reset();
  s.dragged.clear();
  s.view.reset();
  s.files = nullptr;
  s.model = nullptr;
  s.loaded = false;
  s.synced = false;
  s.itemCount = 0;
  s.shown = false;
  s.host = nullptr;
}

bool VQ_Desktop::IconsVisible() {
  if (!s_->host) return false;
  return s_->other.window == 0 || s_->host->IsWindowViewable(s_->other.window);
}

void VQ_Desktop::InvalidatePicture() { s_->dirty = true; }

void VQ_Desktop::OnHostChanged() {
  State& s = *s_;
  if (!s.view) return;
  s.hostRect = s.host->HostRect();
  s.monitors = s.host->Monitors();
  s.view->setGeometry(QRect(s.hostRect.left, s.hostRect.top, s.hostRect.Width(),
                            s.hostRect.Height()));
  s.ApplyPositions();
  s.dirty = true;
}

bool VQ_Desktop::Sync() {
  State& s = *s_;
  if (!s.view || !s.loaded) return false;
  const int count = s.Rows();
  // The first check always places and shows, also on an empty desktop (its menu still works).
  if (count == s.itemCount && s.synced) {
    s.StoreMoved();
    if (s.dirty) Capture();
    return s.itemCount != 0;
  }

  // The number of icons changed (or this is the first run).
  s.CancelMove(true);
  s.other = s.host->FindOtherDesktop();
  s.otherItems = s.other.window != 0 ? OtherDesktopItems::For(s.other) : nullptr;
  const PositionMap others = s.otherItems ? s.otherItems->Read(s.monitors) : PositionMap();
  s.store->Reload();
  const bool firstRun = !s.synced;
  s.synced = true;
  const PositionMap placed = s.PlaceIcons(others, firstRun);
  if (!placed.empty()) s.store->Update(placed);
  if (!firstRun && count > s.itemCount && s.otherItems) {
    // Icons added: theirs learn where ours put them.
    PositionMap handBack;
    for (const auto& [name, p] : placed) {
      if (others.count(name) == 0) handBack[name] = p;
    }
    if (!handBack.empty()) s.otherItems->Write(handBack, s.monitors);
  }
  s.ApplyPositions();
  s.itemCount = count;
  s.MatchOtherIconSize();
  if (!s.pendingEdit.empty()) {
    const QModelIndex index = s.Find(s.pendingEdit);
    if (index.isValid()) {
      s.view->setCurrentIndex(index);
      s.view->edit(index);
      s.pendingEdit.clear();
    }
  }
  // Hidden or shown again at every change of the count, both ways.
  s.SetShown(IconsVisible());
  Capture();
  return false;
}

void VQ_Desktop::Capture() {
  State& s = *s_;
  if (!s.view || !s.host) return;
  s.dirty = false;
  const int w = std::max(s.hostRect.Width(), 1);
  const int h = std::max(s.hostRect.Height(), 1);
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  std::vector<platform::Rect> labels;
  if (s.shown) {
    s.capturing = true;
    s.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    s.capturing = false;
    for (int i = 0; i < s.Rows(); ++i) {
      if (!s.view->isRowHidden(i)) labels.push_back(ToRect(s.view->LabelRect(s.Row(i))));
    }
  }
  image.convertTo(QImage::Format_ARGB32);
  // Straight alpha for the overlay's blend; every fully transparent pixel becomes the key
  // colour. Qt leaves black ones with alpha 0 around the labels' smooth edges, which the
  // overlay's fix-up would otherwise turn opaque.
  std::vector<uint8_t> bits(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    auto* out = reinterpret_cast<uint32_t*>(bits.data() + size_t(h - 1 - y) * w * 4);
    for (int x = 0; x < w; ++x) out[x] = qAlpha(line[x]) == 0 ? 0x00010101u : line[x];
  }
  const platform::Rect bounds = ComputeLabelBounds(labels, platform::Rect{0, 0, w, h});
  s.host->UpdateIconTexture(std::move(bits), static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                            bounds);
  s.host->RenderFrame();
}

void VQ_Desktop::OnInput(const platform::InputEvent& e) {
  State& s = *s_;
  if (!s.view || !s.shown) return;
  using Kind = platform::InputEvent::Kind;
  QWidget* viewport = s.view->viewport();
  const QPointF pos(e.x, e.y);
  const QPointF global(e.rootX, e.rootY);
  const Qt::KeyboardModifiers mods = Modifiers(e.state);
  s.dirty = true;
  switch (e.kind) {
    case Kind::kButtonPress: {
      if (e.button == 4 || e.button == 5) {
        QWheelEvent wheel(pos, global, QPoint(), QPoint(0, e.button == 4 ? 120 : -120),
                          HeldButtons(e.state), mods, Qt::NoScrollPhase, false);
        wheel.setTimestamp(e.time);
        QCoreApplication::sendEvent(viewport, &wheel);
        return;
      }
      const Qt::MouseButton button = Button(e.button);
      if (button == Qt::NoButton || s.moving) return;
      const Qt::MouseButtons held = HeldButtons(e.state) | button;
      QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, held, mods);
      press.setTimestamp(e.time);
      s.pressPos = QPoint(e.x, e.y);
      QCoreApplication::sendEvent(viewport, &press);
      const QStyleHints* hints = QGuiApplication::styleHints();
      const bool twice = s.lastPressValid && button == s.lastPressButton &&
                         e.time - s.lastPressTime <= uint32_t(hints->mouseDoubleClickInterval()) &&
                         (s.pressPos - s.lastPressPos).manhattanLength() <=
                             hints->mouseDoubleClickDistance();
      if (twice) {
        QMouseEvent twiceEvent(QEvent::MouseButtonDblClick, pos, global, button, held, mods);
        twiceEvent.setTimestamp(e.time);
        QCoreApplication::sendEvent(viewport, &twiceEvent);
        s.lastPressValid = false;  // a third press starts a new pair
      } else {
        s.lastPressValid = true;
        s.lastPressTime = e.time;
        s.lastPressPos = s.pressPos;
        s.lastPressButton = button;
      }
      if (button == Qt::RightButton && s.view) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, s.pressPos, QPoint(e.rootX, e.rootY),
                               mods);
        QCoreApplication::sendEvent(viewport, &menu);
      }
      return;
    }
    case Kind::kMotion: {
      if (s.moving) {
        s.MoveBy(QPoint(e.x, e.y) - s.pressPos);
        return;
      }
      QMouseEvent move(QEvent::MouseMove, pos, global, Qt::NoButton, HeldButtons(e.state), mods);
      move.setTimestamp(e.time);
      QCoreApplication::sendEvent(viewport, &move);
      if ((e.state & platform::InputEvent::kButton1) && !s.moving) {
        // The view arms a drag at the first move with the button held and starts it at a later
        // one; a quick drag may have come as a single motion (motions are merged).
        QMouseEvent again(QEvent::MouseMove, pos, global, Qt::NoButton, HeldButtons(e.state), mods);
        again.setTimestamp(e.time);
        QCoreApplication::sendEvent(viewport, &again);
      }
      return;
    }
    case Kind::kButtonRelease: {
      const Qt::MouseButton button = Button(e.button);
      if (button == Qt::NoButton) return;
      if (s.moving) {
        s.EndMove(QPoint(e.x, e.y) - s.pressPos);
        return;
      }
      s.CancelMove(false);
      QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button,
                          HeldButtons(e.state) & ~Qt::MouseButtons(button), mods);
      release.setTimestamp(e.time);
      QCoreApplication::sendEvent(viewport, &release);
      return;
    }
    case Kind::kKeyPress:
    case Kind::kKeyRelease: {
      if (s.moving) {
        if (e.kind == Kind::kKeyPress && e.keysym == XKB_KEY_Escape) s.CancelMove(true);
        return;
      }
      QWidget* target = s.view->focusWidget() != nullptr ? s.view->focusWidget() : s.view.get();
      QKeyEvent key(e.kind == Kind::kKeyPress ? QEvent::KeyPress : QEvent::KeyRelease,
                    KeyOf(e.keysym), mods, QString::fromStdString(e.text));
      key.setTimestamp(e.time);
      QCoreApplication::sendEvent(target, &key);
      return;
    }
    case Kind::kFocusIn:
      // The off-screen window is active only while the host window has the focus (the
      // editor's caret shows then).
      QApplication::setActiveWindow(s.view.get());
      return;
    case Kind::kFocusOut:
      if (QApplication::activeWindow() == s.view.get()) QApplication::setActiveWindow(nullptr);
      return;
  }
}

}  // namespace desktop
