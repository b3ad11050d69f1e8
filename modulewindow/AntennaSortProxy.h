// The main window list's order over the antenna table: the column-click sort with the
// system's column comparison, the table's own order when no column is sorted, the row number
// each row shows in the fixed column, and the columns' titles and alignments.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <string>
#include <vector>

#include "model/Records.h"
#include "modulewindow/AntennaTableModel.h"

namespace modulewindow {

// The system's column comparison: the stored CP932 bytes of the column's field through
// Z_CompareString, reversed for flag 1; a missing record (nullptr) sorts last in either
// direction. 0 for a column without a field.
int CompareAntennaColumn(const model::AntennaRecord* a, const model::AntennaRecord* b, int column,
                         int flag);

// What the header shows of a column, and how its cells are aligned.
struct ListColumnHeader {
  QString title;
  QString toolTip;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class AntennaSortProxy : public QSortFilterProxyModel {
 public:
  // source must outlive the proxy.
  explicit AntennaSortProxy(AntennaTableModel* source, QObject* parent = nullptr);

  // Sets the title, tool tip and alignment of column (the columns before it keep theirs).
  void SetHeader(int column, ListColumnHeader header);

  // Orders the rows by the field of column (ascending or descending) with
  // CompareAntennaColumn; rows that compare equal keep the order they are shown in. A column
  // of -1 puts the rows back into the table's order; one without a field leaves them.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The fixed column shows each row's number in the shown order, from 1.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  // A row's field as the sort compares it: a copy of its stored bytes, or no record.
  struct Key {
    std::string bytes;
    bool bRecord = false;
  };

  AntennaTableModel* source_;
  std::vector<ListColumnHeader> headers_;
  // The keys of the sort running, by source row; empty outside a sort.
  std::vector<Key> keys_;
};

}  // namespace modulewindow
