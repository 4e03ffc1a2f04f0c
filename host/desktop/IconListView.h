// The widgets of the icon view: the list view in free icon mode over the desktop folder, the
// model that shows launchers by their Name and Icon, and the delegate that gives every item
// the same cell. VQ_Desktop drives them; they hand the actions a desktop has (a drag, a
// context menu, F2, Delete, Enter, Ctrl+wheel) back to it through the hooks below.
#pragma once

#include <QIdentityProxyModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <string>

#include "host/desktop/DesktopLaunch.h"

class QFileSystemModel;

namespace desktop {

// Launchers (".desktop" files) by their Name and Icon; everything else as the file model has it.
class LauncherModel : public QIdentityProxyModel {
 public:
  explicit LauncherModel(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}
  QVariant data(const QModelIndex& index, int role) const override;
  QFileSystemModel* Files() const;
  std::string FilePath(const QModelIndex& index) const;
  std::string FileName(const QModelIndex& index) const;

 private:
  struct Entry {
    qint64 modified = 0;
    LauncherInfo info;
  };
  const LauncherInfo* Launcher(const QModelIndex& index) const;
  mutable std::map<std::string, Entry> launchers_;
};

// Every item gets one cell: the icon over up to two lines of its label.
class IconDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The style draws the icon, the selection and the focus; the label is ours: white over a
  // dark shadow, so that it reads on light scenes as well as dark ones.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  void SetIconSize(int size) { iconSize_ = size; }
  int IconSize() const { return iconSize_; }
  QSize CellSize() const;
  using QStyledItemDelegate::initStyleOption;

 private:
  int iconSize_ = 48;
};

class IconListView : public QListView {
 public:
  explicit IconListView(QWidget* parent = nullptr);

  std::function<void()> onLayout;       // after every layout (free positions were dropped)
  std::function<void()> onPaint;        // the viewport paints (the picture is out of date)
  std::function<void()> onStartDrag;    // a drag of the selection begins
  std::function<void(QPoint pos, QPoint global)> onContextMenu;
  std::function<void()> onOpenSelected;   // Enter
  std::function<void()> onTrashSelected;  // Delete
  std::function<void(int direction)> onZoom;  // Ctrl+wheel: +1 larger, -1 smaller

  void SetItemPosition(const QModelIndex& index, const QPoint& position) {
    setPositionForIndex(position, index);
  }
  // The item's label rectangle in the viewport.
  QRect LabelRect(const QModelIndex& index) const;
  IconDelegate* Delegate() const { return delegate_; }
  // Lays the items out at the next event loop pass (and so puts the free positions back on).
  void Relayout() { scheduleDelayedItemsLayout(); }
  // Runs a layout that is due now.
  void LayOutNow() { executeDelayedItemsLayout(); }
  void doItemsLayout() override;

 protected:
  bool viewportEvent(QEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  IconDelegate* delegate_;
};

}  // namespace desktop
