// The module's command window: the list of antennas, the menu of the module's commands, its
// place beside the host's document window, and the questions asked before it closes. It owns
// the antenna tables (model::AntCorrState) and the progress window for its whole life.
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/FileDialog.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "host_qt/CmdData.h"
#include "host_qt/GpsListCtrl.h"
#include "host_qt/ZfxDialog.h"
#include "importpcv/ImportState.h"
#include "model/AntCorrState.h"

namespace modulewindow {

class CLPrgDispDlg;

class CMainDlg : public host_qt::CZPrgDlg {
 public:
  // The window of the command pCmd in the workspace ws, child of parent (the host's frame).
  CMainDlg(host_qt::ZCmdData* pCmd, QWidget* parent, const host::Workspace& ws);
  ~CMainDlg() override;

  // Deletes the object itself once its window is destroyed (the entry creates it with new).
  void SetAutoDelete(bool bOn) { m_bAutoDelete = bOn; }

  int OnInitDialog() override;
  void DoDataExchange(host_qt::CDataExchange* pDX) override;
  // The close sequence: the no-import message, the questions about unexported and unsaved data,
  // then the base closes the window.
  void OnCancel() override;
  bool OnCommand(int id) override;
  void OnUpdateCommand(host_qt::CCmdUI* pCmdUI) override;
  bool OnHostMessage(unsigned msg) override;
  // The list's column click (sort the rows), double click (information of that row) and right
  // click (the context menu, only with a selection).
  void OnListNotify(int controlId, const host_qt::ListNotify& notify) override;
  void OnDestroy() override;

  // Rebuilds the rows from the antenna table in the order it stands in: the operations that
  // change the table leave it in their order, and the window refills after them.
  void FillAntennaList();

  // The index in the antenna table of the record shown in row, read from the row's record and
  // checked against the table as it is now; -1 when the row leads to no record of it.
  int GetRecordIndex(int row) const;
  // Opens the information dialog modally on a copy of the record of row (and of its entry);
  // nothing is copied back. Does nothing when the row leads to no record.
  void ShowAntennaInfo(int row);

  // Removes the records of all selected rows (whatever order the rows stand in), marks the
  // antenna table changed and refills the list in table order. The store is not written.
  void DeleteSelectedAntennas();
  // The order of two rows for the column-click sort: the records at the item data a and b
  // compared by column's field (1-4) as stored CP932 bytes through Z_CompareString; flag 1
  // reverses it. 0 for any other column; item data that is no record of the table sorts last.
  int CompareListItems(std::uintptr_t a, std::uintptr_t b, int column, int flag) const;

  // Docks the window beside the active document window; false (and the document windows left
  // where they are) when any condition fails.
  bool DockBesideActiveView();

  model::AntCorrState& State() { return m_state; }
  host_qt::CGpsListCtrl& List() { return m_list; }
  CLPrgDispDlg* ProgressDlg() const { return m_pProgressDlg; }
  int ChildWasMaximized() const { return m_bChildWasMaximized; }
  // Whether a long command (the export) is running; commands and closes wait for its end.
  bool IsBusy() const { return m_nBusy > 0; }
  importpcv::ImportState& Import() { return m_import; }
  // The progress window of the export (CLPrgDispDlg).
  host::IProgress& Progress();
  // How long the update dialogs' fetches and downloads run before their window appears.
  int WaitingThreshold() const { return m_nWaitingThresholdMs; }
  void SetWaitingThreshold(int ms) { m_nWaitingThresholdMs = ms; }

 private:
  void RunExport();
  void RunRestore();
  // 32776: asks, then deletes the selected antennas.
  void RunDelete();
  void SortByColumn(int column);
  void ShowListMenu(const QPoint& ptScreen);
  // Runs the management information (32777) or online update (32781) dialog modally; refills
  // the list when the antenna table changed meanwhile.
  void RunUpdateDialog(int command);
  // Runs the commands held back while busy, in the order they came.
  void RunDeferred();
  void ShowFailure(const std::string& message, unsigned icon);
  int PaneId() const;
  // The record whose address is data, checked against the table as it is now; nullptr when
  // data is no record of it.
  const model::AntennaRecord* RecordAt(std::uintptr_t data) const;

  model::AntCorrState m_state;
  importpcv::ImportState m_import;
  host_qt::CGpsListCtrl m_list;
  std::unique_ptr<host::IMessageBox> m_pMessageBox;
  std::unique_ptr<host::IFileDialog> m_pFileDialog;
  int m_bChildWasMaximized = 0;
  CLPrgDispDlg* m_pProgressDlg = nullptr;
  int m_nBusy = 0;
  std::vector<int> m_deferred;  // commands that arrived while busy (kIdCancel for a close)
  bool m_bAutoDelete = false;
  int m_nWaitingThresholdMs;
};

}  // namespace modulewindow
