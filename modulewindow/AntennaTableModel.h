// The antenna table as the main window's list shows it: a row per record of the table as it
// stood at the last refill, whose identity is the record's index in the table, and the list's
// five columns (the row number, the RINEX name, the detailed name, the manufacturer and the PCV
// version). The cells are read from the table when they are shown, not copied at the refill.
#pragma once

#include <QAbstractTableModel>
#include <string_view>
#include <vector>

#include "model/Records.h"

namespace modulewindow {

class AntennaTableModel : public QAbstractTableModel {
 public:
  // The list's columns; kNumberColumn is the host list's fixed column (numbered by the view's
  // order, see AntennaSortProxy) and holds no field.
  enum Column : int {
    kNumberColumn = 0,
    kNameColumn = 1,
    kDetailColumn = 2,
    kMakerColumn = 3,
    kVersionColumn = 4,
    kColumnCount = 5,
  };
  // The role that gives a row's record index (an int).
  static constexpr int kRecordIndexRole = Qt::UserRole + 1;

  // antennas must outlive the model; the rows follow it only at Refill.
  explicit AntennaTableModel(const std::vector<model::AntennaRecord>& antennas,
                             QObject* parent = nullptr);

  // One row per record of the table as it is now, in its order.
  void Refill();
  // The record of row, checked against the table as it is now: nullptr when the table has
  // changed since the refill so that the row leads to no record of it.
  const model::AntennaRecord* Record(int row) const;
  // The stored bytes (CP932) of the field that column shows, up to its terminator; empty for a
  // column without a field.
  static std::string_view ColumnField(const model::AntennaRecord& antenna, int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  const std::vector<model::AntennaRecord>& antennas_;
  int rows_ = 0;
};

}  // namespace modulewindow
