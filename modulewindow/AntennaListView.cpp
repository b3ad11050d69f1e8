/*
 * Couples one QTreeView to the antenna table by stacking the sort proxy on the table model.
 * Callers use row numbers of the shown order, and GetItemRecord turns one back into a table index.
 * Attach comes first, then AddColumn from the leftmost column on, then SetFixColumn, which accepts
 * only a column already added. A header click sorts nothing by itself: it goes to the dialog, and
 * rows are reordered through SortItems or Refill, which both update the sort state and its mark.
 * The Qt objects are held by QPointer, so the null checks also cover calls made after the window
 * is gone.
 */
#include "modulewindow/AntennaListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "host_qt/GpsListCtrl.h"
#include "host_qt/ZfxDialog.h"
#include "modulewindow/AntennaSortProxy.h"
#include "modulewindow/AntennaTableModel.h"
#include "modulewindow/FrozenColumn.h"
#include "modulewindow/SortMarkStyle.h"

namespace modulewindow {

namespace {

constexpr int kColumnPadding = 12;  // pixels beside the sample text: the cell's margins

// An unknown value falls back to left, so a wrong constant still gives a usable column.
Qt::Alignment AlignmentOf(int alignment) {
  switch (alignment) {
    case host_qt::kColumnRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case host_qt::kColumnCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Gives every cell the list's row height, in the list and in its fixed column alike.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  // Only the height is replaced; the width stays the one Qt works out from the cell's contents.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

// Zero or less puts a plain delegate back, which returns the rows to the font's height.
void SetRowHeightOf(QTreeView* view, int pixels) {
  QAbstractItemDelegate* old = view->itemDelegate();
  if (pixels > 0)
    view->setItemDelegate(new RowHeightDelegate(pixels, view));
  else
    view->setItemDelegate(new QStyledItemDelegate(view));
  // Every row has the same height, which spares the view measuring each one.
  view->setUniformRowHeights(true);
  // The view does not own its delegate, so the replaced one must be deleted here, but only if it
  // is the view's child; one owned elsewhere is left alone. deleteLater lets an event that still
  // uses it finish first.
  if (old != nullptr && old->parent() == view) old->deleteLater();
}

// Routes the clicks of view (the list or its fixed column) to the dialog as the host list's
// notifications; rows and columns are those of the list.
void RouteNotifications(QTreeView* view, int id, const std::function<void()>& afterColumnClick) {
  // The dialog is looked up at each event rather than stored; a view without one drops the
  // notification. The lambda is copied into every connection below, so it outlives this function.
  const auto notify = [view, id](const host_qt::ListNotify& n) {
    if (host_qt::CZfxDialog* d = host_qt::CZfxDialog::FromWidget(view)) d->OnListNotify(id, n);
  };
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // Without clickable sections the header does not emit sectionClicked, and the dialog would get
  // no column clicks.
  view->header()->setSectionsClickable(true);
  QObject::connect(view->header(), &QHeaderView::sectionClicked, view,
                   [notify, afterColumnClick](int column) {
                     host_qt::ListNotify n;
                     n.m_code = host_qt::ListNotify::kColumnClick;
                     n.m_nSubItem = column;
                     notify(n);
                     // Runs after the dialog has handled the click. If the dialog sorted, the new
                     // state is drawn; if not, the old mark is put back over the one the header
                     // moved itself.
                     afterColumnClick();
                   });
  QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                   [notify](const QModelIndex& index) {
                     host_qt::ListNotify n;
                     n.m_code = host_qt::ListNotify::kDoubleClick;
                     // A row of the shown order, not of the table: after a sort, GetItemRecord has
                     // to translate it.
                     n.m_nItem = index.row();
                     n.m_nSubItem = index.column();
                     notify(n);
                   });
  QObject::connect(view, &QWidget::customContextMenuRequested, view,
                   [view, notify](const QPoint& pos) {
                     host_qt::ListNotify n;
                     n.m_code = host_qt::ListNotify::kRightClick;
                     const QModelIndex index = view->indexAt(pos);
                     // A right click on empty space is still reported, with -1 for both row and
                     // column.
                     n.m_nItem = index.isValid() ? index.row() : -1;
                     n.m_nSubItem = index.isValid() ? index.column() : -1;
                     // A scroll area reports this position relative to its viewport, so the
                     // viewport does the mapping; the view's own origin would be off by the
                     // header's height.
                     n.m_ptScreen = view->viewport()->mapToGlobal(pos);
                     notify(n);
                   });
}

}  // namespace

AntennaListView::AntennaListView() = default;
AntennaListView::~AntennaListView() = default;

// On failure nothing has been changed, and the other calls keep finding null pointers. On success
// the model and the proxy become children of the view and are destroyed with it.
bool AntennaListView::Attach(host_qt::CZfxDialog* dialog, int id,
                             const std::vector<model::AntennaRecord>& antennas) {
  auto* view = dialog != nullptr ? qobject_cast<QTreeView*>(dialog->GetDlgItem(id)) : nullptr;
  if (view == nullptr) return false;
  view_ = view;
  id_ = id;
  model_ = new AntennaTableModel(antennas, view);
  proxy_ = new AntennaSortProxy(model_, view);
  view->setModel(proxy_);
  markStyle_ = new SortMarkStyle();
  markStyle_->setParent(view->window());
  view->header()->setStyle(markStyle_);
  view->header()->setSortIndicatorShown(false);
  // The callback keeps this pointer, so the list object must stay alive as long as its view can be
  // clicked.
  RouteNotifications(view, id, [this] { ShowSortMark(); });
  return true;
}

QTreeView* AntennaListView::Widget() const { return view_.data(); }

QTreeView* AntennaListView::FixedColumnView() const {
  return frozen_ != nullptr ? frozen_->View() : nullptr;
}

AntennaTableModel* AntennaListView::Model() const { return model_.data(); }

AntennaSortProxy* AntennaListView::Proxy() const { return proxy_.data(); }

int AntennaListView::AddColumn(int alignment, const std::string& widthSample,
                               const std::string& title, const std::string& secondary, int kind) {
  if (view_ == nullptr || proxy_ == nullptr) return -1;
  // The next column is the number added so far, so the order of the calls must match the model's
  // columns.
  const int column = static_cast<int>(kinds_.size());
  // A column beyond the model's is refused with -1, and kinds_ does not grow.
  if (column >= proxy_->columnCount()) return -1;
  proxy_->SetHeader(column, {QString::fromStdString(title), QString::fromStdString(secondary),
                             AlignmentOf(alignment)});
  const QFontMetrics fm(view_->font());
  // The width is fixed now from the view's current font: a sample 70 pixels wide gives a column of
  // 82.
  view_->setColumnWidth(column,
                        fm.horizontalAdvance(QString::fromStdString(widthSample)) + kColumnPadding);
  kinds_.push_back(kind);
  return column;
}

void AntennaListView::AddColumnEnd(int /*a*/, int /*b*/) {
  if (view_ == nullptr) return;
  view_->header()->setSectionResizeMode(QHeaderView::Interactive);
}

void AntennaListView::SetFixColumn(int column) {
  fixColumn_ = column;
  // The fixed view is made once, and only for a column already added. The requested number is
  // stored in any case.
  if (view_ == nullptr || frozen_ != nullptr || column < 0 || column >= GetColumnCount()) return;
  frozen_ = new FrozenColumn(view_, column);
  QTreeView* fixed = frozen_->View();
  fixed->header()->setStyle(markStyle_);
  fixed->header()->setSortIndicatorShown(false);
  // A height set before this call is applied here, and one set later reaches both views through
  // SetRowHeight, so either order works.
  if (rowHeight_ > 0) SetRowHeightOf(fixed, rowHeight_);
  RouteNotifications(fixed, id_, [this] { ShowSortMark(); });
}

int AntennaListView::GetColumnCount() const {
  return view_ != nullptr ? static_cast<int>(kinds_.size()) : 0;
}

int AntennaListView::GetColumnWidth(int column) const {
  return view_ != nullptr ? view_->columnWidth(column) : 0;
}

int AntennaListView::GetColumnKind(int column) const {
  return column >= 0 && column < static_cast<int>(kinds_.size())
             ? kinds_[static_cast<size_t>(column)]
             : 0;
}

void AntennaListView::SetColumnAlignment(int column, int alignment) {
  if (proxy_ == nullptr || column < 0 || column >= GetColumnCount()) return;
  // SetHeader replaces the whole header, so title and tool tip are read back first; otherwise
  // changing the alignment would blank them.
  ListColumnHeader header;
  header.title = proxy_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  header.toolTip = proxy_->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
  header.alignment = AlignmentOf(alignment);
  proxy_->SetHeader(column, header);
}

void AntennaListView::GetColumnSortState(int* column, int* flag) const {
  if (column != nullptr) *column = sortColumn_;
  if (flag != nullptr) *flag = sortFlag_;
}

void AntennaListView::SetColumnSortState(int column, int flag) {
  // Any negative column is stored as -1 with flag 0, so "unsorted" has a single form.
  sortColumn_ = column >= 0 ? column : -1;
  sortFlag_ = column >= 0 ? flag : 0;
  ShowSortMark();
}

void AntennaListView::ShowSortMark() const {
  if (view_ == nullptr) return;
  QHeaderView* header = view_->header();
  if (sortColumn_ < 0) {
    header->setSortIndicatorShown(false);
    header->setSortIndicator(-1, Qt::AscendingOrder);
  } else {
    header->setSortIndicator(sortColumn_,
                             sortFlag_ == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    header->setSortIndicatorShown(true);
  }
  if (QTreeView* fixed = FixedColumnView()) {
    // The fixed column never sorts: its header shows no mark.
    fixed->header()->setSortIndicatorShown(false);
    fixed->header()->setSortIndicator(-1, Qt::AscendingOrder);
  }
}

void AntennaListView::SortItems(int column, int flag) {
  if (proxy_ == nullptr) return;
  // A negative column takes the proxy back to the table's order, and the state below then clears
  // the mark. Any flag other than 0 sorts descending.
  proxy_->sort(column, flag == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  SetColumnSortState(column, flag);
}

void AntennaListView::Refill() {
  if (model_ == nullptr || proxy_ == nullptr) return;
  // Back to the table's order before the rows are replaced: the proxy must not sort the new
  // rows by a column the list no longer shows sorted.
  proxy_->sort(-1);
  model_->Refill();
  SetColumnSortState(-1, 0);
}

int AntennaListView::GetItemCount() const { return proxy_ != nullptr ? proxy_->rowCount() : 0; }

// The text is the one displayed, so the number column gives the shown row plus one. A row or
// column that does not exist gives an empty string.
std::string AntennaListView::GetItemText(int row, int column) const {
  if (proxy_ == nullptr) return {};
  return proxy_->index(row, column).data(Qt::DisplayRole).toString().toStdString();
}

// If a sort brought the table's record 7 to the top, row 0 gives 7. Use this before touching the
// table, since shown rows change with every sort.
int AntennaListView::GetItemRecord(int row) const {
  if (proxy_ == nullptr || model_ == nullptr) return -1;
  const QModelIndex source = proxy_->mapToSource(proxy_->index(row, 0));
  if (!source.isValid() || model_->Record(source.row()) == nullptr) return -1;
  return source.row();
}

void AntennaListView::SetRowHeight(int pixels) {
  // Remembered for a fixed column that may be made later; negative heights count as 0.
  rowHeight_ = pixels > 0 ? pixels : 0;
  if (view_ != nullptr) SetRowHeightOf(view_, rowHeight_);
  if (QTreeView* fixed = FixedColumnView()) SetRowHeightOf(fixed, rowHeight_);
}

int AntennaListView::GetRowHeight(int row) const {
  if (view_ == nullptr || proxy_ == nullptr) return 0;
  return view_->visualRect(proxy_->index(row, 0)).height();
}

void AntennaListView::SetItemSelected(int row, bool bSelected) {
  if (view_ == nullptr || proxy_ == nullptr) return;
  const QModelIndex index = proxy_->index(row, 0);
  if (!index.isValid()) return;
  // Rows widens the change from the first cell to the whole row. Without a Clear flag the other
  // rows keep their selection.
  view_->selectionModel()->select(
      index, (bSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                 QItemSelectionModel::Rows);
}

bool AntennaListView::IsItemSelected(int row) const {
  if (view_ == nullptr || proxy_ == nullptr) return false;
  const QModelIndex index = proxy_->index(row, 0);
  return index.isValid() && view_->selectionModel()->isRowSelected(row, QModelIndex());
}

int AntennaListView::GetSelectedCount() const { return static_cast<int>(GetSelectedRows().size()); }

std::vector<int> AntennaListView::GetSelectedRows() const {
  std::vector<int> rows;
  if (view_ == nullptr) return rows;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // The selection model gives no promise of row order: rows 5 and 2 picked in that order come back
  // as 2, 5. They are shown rows, not table indices.
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace modulewindow
