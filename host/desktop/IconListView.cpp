#include "host/desktop/IconListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>
#include <QWheelEvent>

namespace desktop {

QFileSystemModel* LauncherModel::Files() const {
  return qobject_cast<QFileSystemModel*>(sourceModel());
}

std::string LauncherModel::FilePath(const QModelIndex& index) const {
  return Files() != nullptr ? Files()->filePath(mapToSource(index)).toStdString() : std::string();
}

std::string LauncherModel::FileName(const QModelIndex& index) const {
  return Files() != nullptr ? Files()->fileName(mapToSource(index)).toStdString() : std::string();
}

const LauncherInfo* LauncherModel::Launcher(const QModelIndex& index) const {
  if (Files() == nullptr) return nullptr;
  const QFileInfo file = Files()->fileInfo(mapToSource(index));
  if (!file.isFile() || !file.fileName().endsWith(".desktop")) return nullptr;
  const std::string path = file.absoluteFilePath().toStdString();
  const qint64 modified = file.lastModified().toMSecsSinceEpoch();
  auto it = launchers_.find(path);
  if (it == launchers_.end() || it->second.modified != modified) {
    it = launchers_.insert_or_assign(path, Entry{modified, ReadLauncher(path)}).first;
  }
  return &it->second.info;
}

QVariant LauncherModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole || role == Qt::DecorationRole) {
    if (const LauncherInfo* launcher = Launcher(index)) {
      if (role == Qt::DisplayRole && !launcher->name.empty()) {
        return QString::fromStdString(launcher->name);
      }
      if (role == Qt::DecorationRole && !launcher->icon.empty()) {
        const QString name = QString::fromStdString(launcher->icon);
        QIcon icon = name.startsWith('/') ? QIcon(name) : QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
      }
    }
  }
  return QIdentityProxyModel::data(index, role);
}

QSize IconDelegate::CellSize() const {
  // Wide enough for a two-line label under the icon, as desktops draw them.
  return QSize(iconSize_ + 68, iconSize_ + 46);
}

void IconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const QString text = opt.text;
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (opt.state & QStyle::State_Selected) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(opt.palette.color(QPalette::Highlight));
    painter->drawRoundedRect(label, 3, 3);
  }
  painter->setFont(opt.font);
  QTextOption layout(Qt::AlignHCenter | Qt::AlignTop);
  layout.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  const QString shown = opt.fontMetrics.elidedText(text, Qt::ElideRight, label.width() * 2 - 8);
  painter->setPen(QColor(0, 0, 0, 200));
  painter->drawText(QRectF(label).translated(1, 1), shown, layout);
  painter->setPen(opt.palette.color(QPalette::Text));
  painter->drawText(QRectF(label), shown, layout);
  painter->restore();
}

QSize IconDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return CellSize();
}

IconListView::IconListView(QWidget* parent) : QListView(parent), delegate_(new IconDelegate(this)) {
  setItemDelegate(delegate_);
  setViewMode(QListView::IconMode);
  setMovement(QListView::Free);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionRectVisible(true);
  setDragEnabled(true);
  setWordWrap(true);
  setTextElideMode(Qt::ElideRight);
  setUniformItemSizes(false);
  setSpacing(0);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
}

QRect IconListView::LabelRect(const QModelIndex& index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  delegate_->initStyleOption(&option, index);
  option.rect = visualRect(index);
  return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
}

void IconListView::doItemsLayout() {
  QListView::doItemsLayout();
  if (onLayout) onLayout();
}

bool IconListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint && onPaint) onPaint();
  return QListView::viewportEvent(event);
}

void IconListView::startDrag(Qt::DropActions) {
  // A drag from an off-screen widget could never drop back on it: the icons move in the view.
  if (onStartDrag) onStartDrag();
}

void IconListView::contextMenuEvent(QContextMenuEvent* event) {
  if (onContextMenu) onContextMenu(event->pos(), event->globalPos());
  event->accept();
}

void IconListView::keyPressEvent(QKeyEvent* event) {
  if (state() != EditingState) {
    switch (event->key()) {
      case Qt::Key_F2:
        if (currentIndex().isValid()) edit(currentIndex());
        return;
      case Qt::Key_Delete:
        if (onTrashSelected) onTrashSelected();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (onOpenSelected) onOpenSelected();
        return;
      default:
        break;
    }
  }
  QListView::keyPressEvent(event);
}

void IconListView::wheelEvent(QWheelEvent* event) {
  // The desktop does not scroll; Ctrl+wheel zooms the icons.
  if ((event->modifiers() & Qt::ControlModifier) && event->angleDelta().y() != 0 && onZoom) {
    onZoom(event->angleDelta().y() > 0 ? 1 : -1);
  }
  event->accept();
}

}  // namespace desktop
