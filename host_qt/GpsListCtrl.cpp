/*
 * Wraps a QTreeWidget as a flat report list whose rows are addressed by index. Attach comes first:
 * it finds the tree in a dialog and turns its signals into ListNotify calls on that dialog. While
 * redraw is off, rows appended at the end wait in m_pending and count as the rows after the tree's
 * own; Item reads both places, and calls that need the tree itself run FlushPending first. Column
 * alignment is kept on the header item, where the rows look it up when painted. Sorting works out
 * a permutation from the item data and hands it to ReorderItems.
 */
#include "host_qt/GpsListCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "host_qt/ZfxDialog.h"

namespace host_qt {

namespace {

// Used in two places: on the header item it holds a column's kColumn* code, on column 0 of a row
// it holds the item data.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kColumnPadding = 12;  // pixels beside the sample text: the cell's margins

// Any other code gives left, so a header column with no stored code, read as 0, is left-aligned
// too.
Qt::Alignment AlignmentOf(int alignment) {
  switch (alignment) {
    case kColumnRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case kColumnCenter:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Gives every cell the list's row height. A size hint on the items would reach only the columns
// in view: with column 0 scrolled out of sight, the rows would shrink to the font's height.
class CRowHeightDelegate : public QStyledItemDelegate {
 public:
  CRowHeightDelegate(int height, QObject* parent)
      : QStyledItemDelegate(parent), m_nHeight(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_nHeight};
  }

 private:
  int m_nHeight;
};

// Marks the rows made here, so that a type() check is enough before the static_cast to CListItem.
// Rows that came into the tree another way have another type.
constexpr int kListItemType = QTreeWidgetItem::UserType + 1;

// A row of the list. Its item data is a member, and its cells take the alignment of their
// column unless one is set on the cell.
class CListItem final : public QTreeWidgetItem {
 public:
  // columns: the list's columns now; those added later keep the default alignment.
  explicit CListItem(int columns) : QTreeWidgetItem(kListItemType), m_nColumns(columns) {}

  std::uintptr_t Data() const { return m_data; }
  void SetDataValue(std::uintptr_t data) { m_data = data; }

  // An alignment set on the cell wins; otherwise the code on the header decides, so a row need not
  // store one per cell. A row made with 3 columns answers this way for columns 0 to 2 only. A row
  // outside a tree has no header to ask and returns the base's value.
  QVariant data(int column, int role) const override {
    if (role == kDataRole && column == 0) return QVariant::fromValue<qulonglong>(m_data);
    QVariant value = QTreeWidgetItem::data(column, role);
    if (role == Qt::TextAlignmentRole && !value.isValid() && column >= 0 && column < m_nColumns)
      if (const QTreeWidget* tree = treeWidget())
        return static_cast<int>(AlignmentOf(tree->headerItem()->data(column, kDataRole).toInt()));
    return value;
  }
  // Keeps the item data in the member only. The base class never sees it, so storing it reports no
  // cell change to the tree.
  void setData(int column, int role, const QVariant& value) override {
    if (role == kDataRole && column == 0) {
      m_data = static_cast<std::uintptr_t>(value.toULongLong());
      return;
    }
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  int m_nColumns;
  std::uintptr_t m_data = 0;
};

// Reads the data of either sort of row: from the member for a CListItem, through the role for any
// other, which gives 0 when nothing was stored.
std::uintptr_t DataOf(const QTreeWidgetItem* item) {
  if (item->type() == kListItemType) return static_cast<const CListItem*>(item)->Data();
  return static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong());
}

}  // namespace

CGpsListCtrl::CGpsListCtrl() = default;

// The tree belongs to the dialog and can outlive this object, so rows still waiting are handed
// over rather than lost.
CGpsListCtrl::~CGpsListCtrl() { FlushPending(); }

QTreeWidget* CGpsListCtrl::Widget() const {
  FlushPending();
  return m_pTree.data();
}

// Does not flush, so filling in the cells of held rows keeps them held. With 5 rows in the tree
// and 2 held, row 5 is m_pending[0], row 6 is m_pending[1] and row 7 is null.
QTreeWidgetItem* CGpsListCtrl::Item(int row) const {
  if (m_pTree == nullptr || row < 0) return nullptr;
  const int shown = m_pTree->topLevelItemCount();
  if (row < shown) return m_pTree->topLevelItem(row);
  const auto k = static_cast<size_t>(row - shown);
  return k < m_pending.size() ? m_pending[k].get() : nullptr;
}

// Const because readers such as Widget and GetRowHeight need it too; m_pending is mutable for that
// reason.
void CGpsListCtrl::FlushPending() const {
  if (m_pending.empty()) return;
  if (m_pTree == nullptr) {
    m_pending.clear();
    return;
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(m_pending.size()));
  // Ownership passes from the unique_ptrs to the tree. m_pending is emptied before the tree takes
  // the items, so that GetItemCount, which adds both sizes, cannot count a row twice if it is
  // called during the insertion.
  for (std::unique_ptr<QTreeWidgetItem>& item : m_pending) items.append(item.release());
  m_pending.clear();
  m_pTree->addTopLevelItems(items);
}

// A null dialog, an unknown id or a control of another kind returns false and leaves an earlier
// attachment as it was.
bool CGpsListCtrl::Attach(CZfxDialog* dialog, int id) {
  auto* tree = dialog != nullptr ? qobject_cast<QTreeWidget*>(dialog->GetDlgItem(id)) : nullptr;
  if (tree == nullptr) return false;
  // Must come before m_pTree changes: the held rows belong to the list attached until now.
  FlushPending();
  m_pTree = tree;
  m_nId = id;
  // Without this policy the tree would not emit customContextMenuRequested, which is connected
  // below.
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->header()->setSectionsClickable(true);
  tree->header()->setSortIndicatorShown(false);
  // Captures the tree and id by value and not this object, so the connections stay valid after the
  // wrapper is gone; they end with the tree. The dialog is looked up anew at each notification.
  const auto notify = [tree, id](ListNotify n) {
    if (CZfxDialog* d = CZfxDialog::FromWidget(tree)) d->OnListNotify(id, n);
  };
  QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree, [notify](int column) {
    ListNotify n;
    n.m_code = ListNotify::kColumnClick;
    n.m_nSubItem = column;
    notify(n);
  });
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                   [tree, notify](QTreeWidgetItem* item, int column) {
                     ListNotify n;
                     n.m_code = ListNotify::kDoubleClick;
                     n.m_nItem = tree->indexOfTopLevelItem(item);
                     n.m_nSubItem = column;
                     notify(n);
                   });
  QObject::connect(tree, &QWidget::customContextMenuRequested, tree,
                   [tree, notify](const QPoint& pos) {
                     ListNotify n;
                     n.m_code = ListNotify::kRightClick;
                     const QModelIndex index = tree->indexAt(pos);
                     // A click beside the rows is still reported, with -1 for both row and column.
                     n.m_nItem = index.isValid() ? index.row() : -1;
                     n.m_nSubItem = index.isValid() ? index.column() : -1;
                     // A scroll area gives this position in its viewport's coordinates, so the
                     // viewport has to do the mapping; the tree's own origin lies elsewhere when a
                     // header is shown.
                     n.m_ptScreen = tree->viewport()->mapToGlobal(pos);
                     notify(n);
                   });
  return true;
}

// The new column goes after the existing ones. A sample that measures 70 pixels in the list's font
// gives a width of 82 with the padding.
int CGpsListCtrl::AddColumn(int alignment, const std::string& widthSample, const std::string& title,
                            const std::string& secondary, int kind) {
  if (m_pTree == nullptr) return -1;
  FlushPending();
  const int column = m_pTree->columnCount();
  m_pTree->setColumnCount(column + 1);
  QTreeWidgetItem* header = m_pTree->headerItem();
  header->setText(column, QString::fromStdString(title));
  header->setTextAlignment(column, AlignmentOf(alignment));
  if (!secondary.empty()) header->setToolTip(column, QString::fromStdString(secondary));
  // The header's text alignment above serves only the title; this code is what CListItem::data
  // reads for the cells.
  header->setData(column, kDataRole, alignment);
  const QFontMetrics fm(m_pTree->font());
  m_pTree->setColumnWidth(
      column, fm.horizontalAdvance(QString::fromStdString(widthSample)) + kColumnPadding);
  m_kinds.push_back(kind);
  return column;
}

// Both arguments are ignored; the call leaves every column resizable by the user.
void CGpsListCtrl::AddColumnEnd(int /*a*/, int /*b*/) {
  if (m_pTree == nullptr) return;
  m_pTree->header()->setSectionResizeMode(QHeaderView::Interactive);
}

int CGpsListCtrl::GetColumnCount() const { return m_pTree != nullptr ? m_pTree->columnCount() : 0; }

int CGpsListCtrl::GetColumnWidth(int column) const {
  return m_pTree != nullptr ? m_pTree->columnWidth(column) : 0;
}

int CGpsListCtrl::GetColumnKind(int column) const {
  return column >= 0 && column < static_cast<int>(m_kinds.size())
             ? m_kinds[static_cast<size_t>(column)]
             : 0;
}

// The header code serves rows inserted later, while the loop sets the alignment on each present
// cell, replacing one set there before. Held rows are flushed first so that the loop reaches them.
// The title keeps its alignment.
void CGpsListCtrl::SetColumnAlignment(int column, int alignment) {
  if (m_pTree == nullptr || column < 0 || column >= m_pTree->columnCount()) return;
  FlushPending();
  m_pTree->headerItem()->setData(column, kDataRole, alignment);
  for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
    m_pTree->topLevelItem(i)->setTextAlignment(column, AlignmentOf(alignment));
}

void CGpsListCtrl::GetColumnSortState(int* column, int* flag) const {
  if (column != nullptr) *column = m_nSortColumn;
  if (flag != nullptr) *flag = m_nSortFlag;
}

// Records the state and draws the arrow but moves no rows; the caller sorts separately. A negative
// column is recorded and leaves the arrow as it is.
void CGpsListCtrl::SetColumnSortState(int column, int flag) {
  m_nSortColumn = column;
  m_nSortFlag = flag;
  if (m_pTree != nullptr && column >= 0) {
    m_pTree->header()->setSortIndicatorShown(true);
    m_pTree->header()->setSortIndicator(column,
                                        flag == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
}

int CGpsListCtrl::InsertItem(int row, const std::string& text) {
  if (m_pTree == nullptr) return -1;
  const int count = GetItemCount();
  // Any position outside the list means append: with 4 rows, both -1 and 9 become 4.
  const int at = row < 0 || row > count ? count : row;
  auto item = std::make_unique<CListItem>(m_pTree->columnCount());
  item->setText(0, QString::fromStdString(text));
  if (m_bRedrawOff && at == count) {
    // Held back until the rows are in place: one insertion into the list for all of them
    // instead of a round of the view's updates for each.
    m_pending.push_back(std::move(item));
    return at;
  }
  // The index counts held rows as well, so they must be in the tree before it is a valid tree
  // position.
  FlushPending();
  m_pTree->insertTopLevelItem(at, item.release());
  return at;
}

// The column test may use m_pTree unchecked, because Item returns null when there is no tree.
bool CGpsListCtrl::SetItemText(int row, int column, const std::string& text) {
  QTreeWidgetItem* item = Item(row);
  if (item == nullptr || column < 0 || column >= m_pTree->columnCount()) return false;
  item->setText(column, QString::fromStdString(text));
  return true;
}

std::string CGpsListCtrl::GetItemText(int row, int column) const {
  QTreeWidgetItem* item = Item(row);
  return item != nullptr ? item->text(column).toStdString() : std::string();
}

bool CGpsListCtrl::SetItemData(int row, std::uintptr_t data) {
  QTreeWidgetItem* item = Item(row);
  if (item == nullptr) return false;
  if (item->type() == kListItemType)
    static_cast<CListItem*>(item)->SetDataValue(data);
  else
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
  return true;
}

// Returns 0 for a missing row, which looks the same as a row whose data is 0.
std::uintptr_t CGpsListCtrl::GetItemData(int row) const {
  QTreeWidgetItem* item = Item(row);
  return item != nullptr ? DataOf(item) : 0;
}

int CGpsListCtrl::GetItemCount() const {
  return m_pTree != nullptr ? m_pTree->topLevelItemCount() + static_cast<int>(m_pending.size()) : 0;
}

bool CGpsListCtrl::DeleteItem(int row) {
  FlushPending();
  // Taking the item out of the tree passes its ownership here, hence the delete. A row out of
  // range yields null, which makes the delete do nothing and the result false.
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->takeTopLevelItem(row) : nullptr;
  delete item;
  return item != nullptr;
}

void CGpsListCtrl::DeleteAllItems() {
  // Held rows are destroyed without ever entering the tree. The columns stay, since clear leaves
  // the header alone.
  m_pending.clear();
  if (m_pTree != nullptr) m_pTree->clear();
}

void CGpsListCtrl::SetRowHeight(int pixels) {
  m_nRowHeight = pixels > 0 ? pixels : 0;
  if (m_pTree == nullptr) return;
  QAbstractItemDelegate* old = m_pTree->itemDelegate();
  if (m_nRowHeight > 0) {
    m_pTree->setItemDelegate(new CRowHeightDelegate(m_nRowHeight, m_pTree));
  } else {
    m_pTree->setItemDelegate(new QStyledItemDelegate(m_pTree));
  }
  // Every row has the same height, which spares the view measuring each one.
  m_pTree->setUniformRowHeights(m_nRowHeight > 0);
  // A view does not own its delegate, so the replaced one is removed here, but only if the tree is
  // its parent; one with another parent may be in use elsewhere.
  if (old != nullptr && old->parent() == m_pTree) old->deleteLater();
}

int CGpsListCtrl::GetRowHeight(int row) const {
  // The height is measured from the row's rectangle in the view, which a held row does not have.
  FlushPending();
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  return item != nullptr ? m_pTree->visualItemRect(item).height() : 0;
}

void CGpsListCtrl::SetRedraw(bool bOn) {
  m_bRedrawOff = !bOn;
  // Flushes while updates are still disabled, so the whole batch is painted once when they are
  // enabled below.
  if (bOn) FlushPending();
  if (m_pTree != nullptr) m_pTree->setUpdatesEnabled(bOn);
}

void CGpsListCtrl::SetItemSelected(int row, bool bSelected) {
  // Selection is kept by the tree's view, so unlike text or data it cannot be set on a held row.
  FlushPending();
  if (QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr)
    item->setSelected(bSelected);
}

bool CGpsListCtrl::IsItemSelected(int row) const {
  // A row held back has never been selected.
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  return item != nullptr && item->isSelected();
}

int CGpsListCtrl::GetSelectedCount() const { return static_cast<int>(GetSelectedRows().size()); }

std::vector<int> CGpsListCtrl::GetSelectedRows() const {
  std::vector<int> rows;
  const int count = m_pTree != nullptr ? m_pTree->topLevelItemCount() : 0;
  for (int i = 0; i < count; ++i)
    if (IsItemSelected(i)) rows.push_back(i);
  return rows;
}

// Sorts row numbers, not items: data 30, 10, 20 gives the order 1, 2, 0. The data is read once
// beforehand, so compare runs without touching the tree. Compare must be a consistent ordering, as
// std::stable_sort requires. The recorded sort column and flag are not changed.
void CGpsListCtrl::SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare) {
  if (m_pTree == nullptr) return;
  const int count = GetItemCount();
  std::vector<std::uintptr_t> data(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) data[static_cast<size_t>(i)] = GetItemData(i);
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return compare(data[static_cast<size_t>(a)], data[static_cast<size_t>(b)]) < 0;
  });
  (void)ReorderItems(order);
}

bool CGpsListCtrl::ReorderItems(const std::vector<int>& order) {
  if (m_pTree == nullptr) return false;
  FlushPending();
  QTreeWidgetItem* root = m_pTree->invisibleRootItem();
  const int count = root->childCount();
  if (order.size() != static_cast<size_t>(count)) return false;
  // Equal size, every index in range and none repeated together prove a permutation. For 3 rows,
  // 1, 1, 0 fails at the second 1. All of it is checked before any row is taken out, so a refusal
  // changes nothing.
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (const int row : order) {
    if (row < 0 || row >= count || seen[static_cast<size_t>(row)]) return false;
    seen[static_cast<size_t>(row)] = true;
  }
  // Rows lose their selection when they leave the tree, so it is noted here by old row number and
  // set again at the end.
  std::vector<bool> selected(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) selected[static_cast<size_t>(i)] = root->child(i)->isSelected();
  // All rows leave and come back at once: one by one, each move would shift the others.
  const QList<QTreeWidgetItem*> taken = root->takeChildren();
  QList<QTreeWidgetItem*> items;
  items.reserve(count);
  // Both order and taken use old row numbers: order 2, 0, 1 on rows A, B, C gives C, A, B.
  for (const int row : order) items.append(taken[row]);
  m_pTree->addTopLevelItems(items);
  for (const int row : order)
    if (selected[static_cast<size_t>(row)]) taken[row]->setSelected(true);
  return true;
}

}  // namespace host_qt
