/*
 * Serves antenna records to Qt views as rows of text, reading each cell from the referenced vector
 * on demand. Refill fixes the row count, and data reaches a record through Record, which checks
 * the row against both that count and the vector's present size. Cell text goes from a fixed-size
 * CP932 field through ColumnField to UTF-8 and then to QString.
 */
#include "modulewindow/AntennaTableModel.h"

#include <cstring>
#include <string>

#include "platform/Cp932.h"

namespace modulewindow {

namespace {

// strnlen stops at size, so a field filled to its last byte without a terminator is still read
// within its array. The result points into the record and is valid no longer than it.
std::string_view FieldBytes(const char* field, size_t size) {
  return std::string_view(field, strnlen(field, size));
}

}  // namespace

AntennaTableModel::AntennaTableModel(const std::vector<model::AntennaRecord>& antennas,
                                     QObject* parent)
    : QAbstractTableModel(parent), antennas_(antennas) {}

void AntennaTableModel::Refill() {
  beginResetModel();
  rows_ = static_cast<int>(antennas_.size());
  endResetModel();
}

const model::AntennaRecord* AntennaTableModel::Record(int row) const {
  // With 10 rows at the refill and 7 records now, row 8 passes the first test and fails the
  // second.
  if (row < 0 || row >= rows_ || static_cast<size_t>(row) >= antennas_.size()) return nullptr;
  return &antennas_[static_cast<size_t>(row)];
}

std::string_view AntennaTableModel::ColumnField(const model::AntennaRecord& antenna, int column) {
  switch (column) {
    case kNameColumn:
      return FieldBytes(antenna.rinexName, sizeof antenna.rinexName);
    case kDetailColumn:
      return FieldBytes(antenna.detailName, sizeof antenna.detailName);
    case kMakerColumn:
      return FieldBytes(antenna.manufacturer, sizeof antenna.manufacturer);
    case kVersionColumn:
      return FieldBytes(antenna.pcvVersion, sizeof antenna.pcvVersion);
    default:
      return {};
  }
}

int AntennaTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int AntennaTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant AntennaTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  // Answered before the record lookup, so a row whose record is gone still gives its index.
  if (role == kRecordIndexRole) return index.row();
  if (role != Qt::DisplayRole) return {};
  const model::AntennaRecord* antenna = Record(index.row());
  if (antenna == nullptr) return QString();
  const std::string text = platform::Cp932ToUtf8(ColumnField(*antenna, index.column()));
  return QString::fromStdString(text);
}

}  // namespace modulewindow
