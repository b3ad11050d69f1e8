// The suite's report-style list control: columns sized to width samples, rows that carry item
// data, several rows selectable, sorting through the module's comparator and the sort state of
// the last column sort. It wraps a list control of a dialog template; its column clicks,
// double clicks and right clicks arrive at the dialog as OnListNotify.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_qt/FrameworkApi.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace host_qt {

class CZfxDialog;

// Column alignments of AddColumn.
enum : int { kColumnLeft = 0, kColumnRight = 1, kColumnCenter = 2 };

class ZFX_API CGpsListCtrl {
 public:
  CGpsListCtrl();
  // Rows still held back (see SetRedraw) go into the list first.
  ~CGpsListCtrl();
  CGpsListCtrl(const CGpsListCtrl&) = delete;
  CGpsListCtrl& operator=(const CGpsListCtrl&) = delete;

  // Wraps list control id of dialog (after its window exists) and routes its notifications to
  // the dialog. False when the dialog has no list control of that id.
  bool Attach(CZfxDialog* dialog, int id);
  // The list control itself, every row inserted so far in it.
  QTreeWidget* Widget() const;

  // Adds a column: alignment kColumn*, made wide enough for widthSample in the list's font;
  // secondary is shown as the column's tool tip when not empty; kind 0 text, 1-3 numeric
  // columns of one group. Returns the column index, -1 without a list.
  int AddColumn(int alignment, const std::string& widthSample, const std::string& title,
                const std::string& secondary, int kind);
  // Ends the column set-up (the module passes 1, 1 or 0, 2).
  void AddColumnEnd(int a, int b);
  void SetFixColumn(int column) { m_nFixColumn = column; }
  void SetIdxColumn(int column) { m_nIdxColumn = column; }
  int GetFixColumn() const { return m_nFixColumn; }
  int GetIdxColumn() const { return m_nIdxColumn; }
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  int GetColumnKind(int column) const;
  // Sets only the alignment of a column's cells.
  void SetColumnAlignment(int column, int alignment);

  // The column and direction flag (0 ascending, 1 descending) of the last sort; -1 and 0
  // before any.
  void GetColumnSortState(int* column, int* flag) const;
  void SetColumnSortState(int column, int flag);

  // Rows. InsertItem returns the row index, -1 without a list.
  int InsertItem(int row, const std::string& text);
  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  bool SetItemData(int row, std::uintptr_t data);
  std::uintptr_t GetItemData(int row) const;
  int GetItemCount() const;
  bool DeleteItem(int row);
  void DeleteAllItems();
  // Every row's height in pixels (0: the font's); applies to present and later rows.
  void SetRowHeight(int pixels);
  int GetRowHeight(int row) const;
  // Turns repainting off while rows are rebuilt. Rows appended at the end meanwhile are held
  // back and go into the list in one step when repainting comes back (or as soon as a call
  // needs them there); every call of this class sees them as rows all along.
  void SetRedraw(bool bOn);

  // Selection: several rows at once.
  void SetItemSelected(int row, bool bSelected);
  bool IsItemSelected(int row) const;
  int GetSelectedCount() const;
  // The selected rows from the top.
  std::vector<int> GetSelectedRows() const;

  // Re-orders the rows by compare(data of a, data of b) (negative: a first), keeping rows that
  // compare equal in their order. The item data and the selection move with their rows.
  void SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare);
  // Puts the rows in the order given: order[k] is the row that comes k-th. The item data and
  // the selection move with their rows. False, and nothing moves, unless order holds every
  // row exactly once.
  bool ReorderItems(const std::vector<int>& order);

 private:
  // The row's item, held back or in the list; null for no such row.
  QTreeWidgetItem* Item(int row) const;
  // Puts the rows held back into the list (or drops them once the list is gone).
  void FlushPending() const;

  QPointer<QTreeWidget> m_pTree;
  // Rows appended while repainting is off, after the list's own rows.
  mutable std::vector<std::unique_ptr<QTreeWidgetItem>> m_pending;
  bool m_bRedrawOff = false;
  int m_nId = 0;
  int m_nFixColumn = -1;
  int m_nIdxColumn = -1;
  int m_nSortColumn = -1;
  int m_nSortFlag = 0;
  int m_nRowHeight = 0;
  std::vector<int> m_kinds;
};

}  // namespace host_qt
