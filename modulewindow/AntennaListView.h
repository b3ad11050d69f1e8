// The main window's antenna list: a QTreeView of a dialog template over the antenna table's
// model (AntennaTableModel) through its sort proxy (AntennaSortProxy), with the host list's
// fixed column kept in sight (FrozenColumn) and a sort mark that shows the order the rows are
// in. Its calls mirror those of the host's list control (CGpsListCtrl) that the window makes;
// its column clicks, double clicks and right clicks arrive at the dialog as OnListNotify.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "model/Records.h"

class QTreeView;

namespace host_qt {
class CZfxDialog;
}

namespace modulewindow {

class AntennaSortProxy;
class AntennaTableModel;
class FrozenColumn;
class SortMarkStyle;

class AntennaListView {
 public:
  AntennaListView();
  ~AntennaListView();
  AntennaListView(const AntennaListView&) = delete;
  AntennaListView& operator=(const AntennaListView&) = delete;

  // Puts the model of antennas (which must outlive the list's window) into the list view id of
  // dialog (after its window exists) and routes its notifications to the dialog. False when
  // the dialog has no list view of that id.
  bool Attach(host_qt::CZfxDialog* dialog, int id,
              const std::vector<model::AntennaRecord>& antennas);
  // The list view itself.
  QTreeView* Widget() const;
  // The view of the fixed column (see SetFixColumn); nullptr before.
  QTreeView* FixedColumnView() const;
  AntennaTableModel* Model() const;
  AntennaSortProxy* Proxy() const;

  // As CGpsListCtrl::AddColumn: alignment host_qt::kColumn*, width for widthSample in the
  // list's font, secondary as the tool tip; the columns are the model's, in its order.
  int AddColumn(int alignment, const std::string& widthSample, const std::string& title,
                const std::string& secondary, int kind);
  void AddColumnEnd(int a, int b);
  // The column that stays in sight when the list scrolls sideways.
  void SetFixColumn(int column);
  void SetIdxColumn(int column) { idxColumn_ = column; }
  int GetFixColumn() const { return fixColumn_; }
  int GetIdxColumn() const { return idxColumn_; }
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  int GetColumnKind(int column) const;
  void SetColumnAlignment(int column, int alignment);

  // The column and direction flag (0 ascending, 1 descending) of the order the rows are in;
  // -1 and 0 while they are in the table's order. The header's mark shows it.
  void GetColumnSortState(int* column, int* flag) const;
  void SetColumnSortState(int column, int flag);
  // Orders the rows by column's field (flag 1 descending), the rows that compare equal left
  // in the order they are shown in, and marks it so.
  void SortItems(int column, int flag);
  // One row per record of the table as it is now, in its order: no sort, no mark, nothing
  // selected.
  void Refill();

  int GetItemCount() const;
  std::string GetItemText(int row, int column) const;
  // The index in the table of the record that row (in the shown order) shows; -1 for no such
  // row and for a row whose record the table no longer holds.
  int GetItemRecord(int row) const;
  // Every row's height in pixels (0: the font's).
  void SetRowHeight(int pixels);
  int GetRowHeight(int row) const;

  void SetItemSelected(int row, bool bSelected);
  bool IsItemSelected(int row) const;
  int GetSelectedCount() const;
  // The selected rows from the top.
  std::vector<int> GetSelectedRows() const;

 private:
  // Shows the mark of the sort state, or none; after a header click too, where the header
  // would move it by itself.
  void ShowSortMark() const;

  QPointer<QTreeView> view_;
  QPointer<AntennaTableModel> model_;
  QPointer<AntennaSortProxy> proxy_;
  QPointer<FrozenColumn> frozen_;
  // Owned by the list's window, so that it outlives both headers that use it.
  QPointer<SortMarkStyle> markStyle_;
  int id_ = 0;
  int fixColumn_ = -1;
  int idxColumn_ = -1;
  int sortColumn_ = -1;
  int sortFlag_ = 0;
  int rowHeight_ = 0;
  std::vector<int> kinds_;
};

}  // namespace modulewindow
