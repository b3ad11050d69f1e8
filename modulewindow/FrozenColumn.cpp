/*
 * Keeps one column of a tree view in place during horizontal scrolling by laying a second tree
 * view over it. Both views share the model and the selection model, and their vertical scroll bars
 * drive each other, so rows, selection and position agree. The column's width comes from the main
 * view, and the overlay is placed again whenever the main view, its viewport or its header changes
 * size.
 */
#include "modulewindow/FrozenColumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

namespace modulewindow {

FrozenColumn::FrozenColumn(QTreeView* view, int column)
    : QObject(view), view_(view), frozen_(new QTreeView(view)), column_(column) {
  frozen_->setObjectName(QStringLiteral("frozenColumn"));
  // The model must be set first: setModel gives the view a selection model of its own, which the
  // shared one then replaces, and Qt accepts only a selection model that works on the view's
  // current model.
  frozen_->setModel(view->model());
  frozen_->setSelectionModel(view->selectionModel());
  frozen_->setRootIsDecorated(false);
  frozen_->setItemsExpandable(false);
  frozen_->setUniformRowHeights(view->uniformRowHeights());
  frozen_->setSelectionMode(view->selectionMode());
  frozen_->setSelectionBehavior(view->selectionBehavior());
  // The scroll bars count rows in one mode and pixels in the other, so the modes must match for
  // the linked values to mean the same position.
  frozen_->setVerticalScrollMode(view->verticalScrollMode());
  frozen_->setFrameShape(QFrame::NoFrame);
  // Keyboard focus stays with the main view, which handles the keys for both.
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setContextMenuPolicy(view->contextMenuPolicy());
  frozen_->header()->setStretchLastSection(false);
  frozen_->header()->setSectionsMovable(false);
  frozen_->header()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->header()->setSectionsClickable(view->header()->sectionsClickable());
  HideOtherColumns();

  QObject::connect(view->header(), &QHeaderView::sectionResized, this,
                   [this](int section, int, int size) {
                     if (section != column_) return;
                     frozen_->setColumnWidth(column_, size);
                     UpdateGeometry();
                   });
  // The two connections do not call each other endlessly, because setValue emits valueChanged only
  // when the value really changes.
  QObject::connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged,
                   view->verticalScrollBar(), &QAbstractSlider::setValue);
  QObject::connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged,
                   frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
  // Connected after setModel, so the overlay has already handled the reset itself when its other
  // columns are hidden again.
  QObject::connect(view->model(), &QAbstractItemModel::modelReset, this,
                   &FrozenColumn::HideOtherColumns);
  QObject::connect(view->model(), &QAbstractItemModel::columnsInserted, this,
                   &FrozenColumn::HideOtherColumns);
  view->installEventFilter(this);
  view->viewport()->installEventFilter(this);
  view->header()->installEventFilter(this);
  UpdateGeometry();
  frozen_->show();
}

void FrozenColumn::HideOtherColumns() {
  if (view_ == nullptr) return;
  const int columns = frozen_->model() != nullptr ? frozen_->model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) frozen_->setColumnHidden(c, c != column_);
  frozen_->setColumnWidth(column_, view_->columnWidth(column_));
  UpdateGeometry();
}

bool FrozenColumn::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed and goes on to its receiver. The overlay itself is not watched, so
  // moving it does not lead back here.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
      event->type() == QEvent::LayoutRequest)
    UpdateGeometry();
  return QObject::eventFilter(watched, event);
}

void FrozenColumn::UpdateGeometry() {
  if (view_ == nullptr) return;
  const int frame = view_->frameWidth();
  const int headerHeight = view_->header()->isVisible() ? view_->header()->height() : 0;
  frozen_->header()->setFixedHeight(headerHeight);
  // With a frame of 1, a column 40 wide, a header of 24 and a viewport of 300, the overlay sits at
  // 1, 1 and measures 40 by 324. The viewport's height leaves out a horizontal scroll bar, so the
  // overlay does not cover it.
  frozen_->setGeometry(frame, frame, view_->columnWidth(column_),
                       headerHeight + view_->viewport()->height());
  frozen_->raise();
}

}  // namespace modulewindow
