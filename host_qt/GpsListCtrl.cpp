#include "host_qt/GpsListCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "host_qt/ZfxDialog.h"

namespace host_qt {

namespace {

constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kColumnPadding = 12;  // pixels beside the sample text: the cell's margins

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

}  // namespace

bool CGpsListCtrl::Attach(CZfxDialog* dialog, int id) {
  auto* tree = dialog != nullptr ? qobject_cast<QTreeWidget*>(dialog->GetDlgItem(id)) : nullptr;
  if (tree == nullptr) return false;
  m_pTree = tree;
  m_nId = id;
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->header()->setSectionsClickable(true);
  tree->header()->setSortIndicatorShown(false);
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
                     n.m_nItem = index.isValid() ? index.row() : -1;
                     n.m_nSubItem = index.isValid() ? index.column() : -1;
                     n.m_ptScreen = tree->viewport()->mapToGlobal(pos);
                     notify(n);
                   });
  return true;
}

int CGpsListCtrl::AddColumn(int alignment, const std::string& widthSample, const std::string& title,
                            const std::string& secondary, int kind) {
  if (m_pTree == nullptr) return -1;
  const int column = m_pTree->columnCount();
  m_pTree->setColumnCount(column + 1);
  QTreeWidgetItem* header = m_pTree->headerItem();
  header->setText(column, QString::fromStdString(title));
  header->setTextAlignment(column, AlignmentOf(alignment));
  if (!secondary.empty()) header->setToolTip(column, QString::fromStdString(secondary));
  header->setData(column, kDataRole, alignment);
  const QFontMetrics fm(m_pTree->font());
  m_pTree->setColumnWidth(
      column, fm.horizontalAdvance(QString::fromStdString(widthSample)) + kColumnPadding);
  m_kinds.push_back(kind);
  return column;
}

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

void CGpsListCtrl::SetColumnAlignment(int column, int alignment) {
  if (m_pTree == nullptr || column < 0 || column >= m_pTree->columnCount()) return;
  m_pTree->headerItem()->setData(column, kDataRole, alignment);
  for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
    m_pTree->topLevelItem(i)->setTextAlignment(column, AlignmentOf(alignment));
}

void CGpsListCtrl::GetColumnSortState(int* column, int* flag) const {
  if (column != nullptr) *column = m_nSortColumn;
  if (flag != nullptr) *flag = m_nSortFlag;
}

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
  const int count = m_pTree->topLevelItemCount();
  const int at = row < 0 || row > count ? count : row;
  auto* item = new QTreeWidgetItem();
  item->setText(0, QString::fromStdString(text));
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
  for (int c = 0; c < m_pTree->columnCount(); ++c)
    item->setTextAlignment(c, AlignmentOf(m_pTree->headerItem()->data(c, kDataRole).toInt()));
  m_pTree->insertTopLevelItem(at, item);
  return at;
}

bool CGpsListCtrl::SetItemText(int row, int column, const std::string& text) {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  if (item == nullptr || column < 0 || column >= m_pTree->columnCount()) return false;
  item->setText(column, QString::fromStdString(text));
  return true;
}

std::string CGpsListCtrl::GetItemText(int row, int column) const {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  return item != nullptr ? item->text(column).toStdString() : std::string();
}

bool CGpsListCtrl::SetItemData(int row, std::uintptr_t data) {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  if (item == nullptr) return false;
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
  return true;
}

std::uintptr_t CGpsListCtrl::GetItemData(int row) const {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  return item != nullptr ? static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong()) : 0;
}

int CGpsListCtrl::GetItemCount() const {
  return m_pTree != nullptr ? m_pTree->topLevelItemCount() : 0;
}

bool CGpsListCtrl::DeleteItem(int row) {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->takeTopLevelItem(row) : nullptr;
  delete item;
  return item != nullptr;
}

void CGpsListCtrl::DeleteAllItems() {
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
  if (old != nullptr && old->parent() == m_pTree) old->deleteLater();
}

int CGpsListCtrl::GetRowHeight(int row) const {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  return item != nullptr ? m_pTree->visualItemRect(item).height() : 0;
}

void CGpsListCtrl::SetRedraw(bool bOn) {
  if (m_pTree != nullptr) m_pTree->setUpdatesEnabled(bOn);
}

void CGpsListCtrl::SetItemSelected(int row, bool bSelected) {
  if (QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr)
    item->setSelected(bSelected);
}

bool CGpsListCtrl::IsItemSelected(int row) const {
  QTreeWidgetItem* item = m_pTree != nullptr ? m_pTree->topLevelItem(row) : nullptr;
  return item != nullptr && item->isSelected();
}

int CGpsListCtrl::GetSelectedCount() const { return static_cast<int>(GetSelectedRows().size()); }

std::vector<int> CGpsListCtrl::GetSelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < GetItemCount(); ++i)
    if (IsItemSelected(i)) rows.push_back(i);
  return rows;
}

void CGpsListCtrl::SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare) {
  if (m_pTree == nullptr) return;
  // All rows leave and come back at once: one by one, each move would shift the others.
  QTreeWidgetItem* root = m_pTree->invisibleRootItem();
  const int count = root->childCount();
  struct Row {
    QTreeWidgetItem* item;
    std::uintptr_t data;
    bool bSelected;
  };
  std::vector<Row> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = root->child(i);
    rows.push_back({item, static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong()),
                    item->isSelected()});
  }
  (void)root->takeChildren();
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const Row& a, const Row& b) { return compare(a.data, b.data) < 0; });
  QList<QTreeWidgetItem*> items;
  items.reserve(count);
  for (const Row& r : rows) items.append(r.item);
  m_pTree->addTopLevelItems(items);
  for (const Row& r : rows)
    if (r.bSelected) r.item->setSelected(true);
}

}  // namespace host_qt
