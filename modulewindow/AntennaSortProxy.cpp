#include "modulewindow/AntennaSortProxy.h"

#include <utility>

#include "host/Utilities.h"

namespace modulewindow {

namespace {

int CompareFields(bool bRecordA, std::string_view a, bool bRecordB, std::string_view b, int flag) {
  if (!bRecordA || !bRecordB) return (bRecordA ? 0 : 1) - (bRecordB ? 0 : 1);
  const int r = host::Z_CompareString(a, b);
  return flag == 0 ? r : -r;
}

}  // namespace

int CompareAntennaColumn(const model::AntennaRecord* a, const model::AntennaRecord* b, int column,
                         int flag) {
  if (column <= AntennaTableModel::kNumberColumn || column >= AntennaTableModel::kColumnCount)
    return 0;
  return CompareFields(a != nullptr, a != nullptr ? AntennaTableModel::ColumnField(*a, column) : "",
                       b != nullptr, b != nullptr ? AntennaTableModel::ColumnField(*b, column) : "",
                       flag);
}

AntennaSortProxy::AntennaSortProxy(AntennaTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
  // The rows are sorted when a column is clicked, never again by themselves: a refill shows
  // the table's order.
  setDynamicSortFilter(false);
  setSourceModel(source);
}

void AntennaSortProxy::SetHeader(int column, ListColumnHeader header) {
  if (column < 0) return;
  if (static_cast<size_t>(column) >= headers_.size())
    headers_.resize(static_cast<size_t>(column) + 1);
  headers_[static_cast<size_t>(column)] = std::move(header);
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void AntennaSortProxy::sort(int column, Qt::SortOrder order) {
  // Each row's key is made once for the whole sort rather than in every comparison, and the
  // keys hold copies of the fields, so that the comparisons do not read every record.
  const bool bField =
      column > AntennaTableModel::kNumberColumn && column < AntennaTableModel::kColumnCount;
  // A column without a field compares every row equal: the rows stay where they are.
  if (!bField && column >= 0) return;
  if (bField) {
    const int rows = source_->rowCount();
    keys_.resize(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
      Key& key = keys_[static_cast<size_t>(row)];
      const model::AntennaRecord* antenna = source_->Record(row);
      key.bRecord = antenna != nullptr;
      key.bytes = antenna != nullptr ? AntennaTableModel::ColumnField(*antenna, column) : "";
    }
  }
  QSortFilterProxyModel::sort(bField ? column : -1, order);
  keys_.clear();
  keys_.shrink_to_fit();
}

bool AntennaSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const auto l = static_cast<size_t>(left.row());
  const auto r = static_cast<size_t>(right.row());
  if (l >= keys_.size() || r >= keys_.size()) return false;  // outside a sort: keep the order
  // Qt asks "right before left" for a descending order; the system's comparison sorts rows
  // without a record last in both directions, so it is asked the other way round instead.
  const Key& a = sortOrder() == Qt::AscendingOrder ? keys_[l] : keys_[r];
  const Key& b = sortOrder() == Qt::AscendingOrder ? keys_[r] : keys_[l];
  const int flag = sortOrder() == Qt::AscendingOrder ? 0 : 1;
  return CompareFields(a.bRecord, a.bytes, b.bRecord, b.bytes, flag) < 0;
}

QVariant AntennaSortProxy::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto column = static_cast<size_t>(index.column());
  if (role == Qt::TextAlignmentRole && column < headers_.size())
    return static_cast<int>(headers_[column].alignment);
  if (role == Qt::DisplayRole && index.column() == AntennaTableModel::kNumberColumn)
    return QString::number(index.row() + 1);
  return QSortFilterProxyModel::data(index, role);
}

QVariant AntennaSortProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 ||
      static_cast<size_t>(section) >= headers_.size())
    return QSortFilterProxyModel::headerData(section, orientation, role);
  const ListColumnHeader& header = headers_[static_cast<size_t>(section)];
  switch (role) {
    case Qt::DisplayRole:
      return header.title;
    case Qt::ToolTipRole:
      return header.toolTip.isEmpty() ? QVariant() : QVariant(header.toolTip);
    case Qt::TextAlignmentRole:
      return static_cast<int>(header.alignment);
    default:
      return QSortFilterProxyModel::headerData(section, orientation, role);
  }
}

}  // namespace modulewindow
