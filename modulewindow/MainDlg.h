// The module's command window: the list of antennas, the menu of the module's commands, its
// place beside the host's document window, and the questions asked before it closes. It owns
// the antenna tables (model::AntCorrState) and the progress window for its whole life.
#pragma once

#include <QFuture>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/FileDialog.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "host/WorkspaceLock.h"
#include "host_qt/CmdData.h"
#include "host_qt/QueuedProgress.h"
#include "host_qt/ZfxDialog.h"
#include "importpcv/ImportState.h"
#include "model/AntCorrState.h"
#include "model/AntennaStore.h"
#include "modulewindow/AntennaListView.h"
#include "modulewindow/ExportFlow.h"
#include "modulewindow/StoreWatcher.h"

namespace modulewindow {

class CInfDispDlg;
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

  // The index in the antenna table of the record shown in row (in the shown order), checked
  // against the table as it is now; -1 when the row leads to no record of it.
  int GetRecordIndex(int row) const;
  // Opens the information dialog modally on a copy of the record of row (and of its entry);
  // nothing is copied back. Does nothing when the row leads to no record.
  void ShowAntennaInfo(int row);

  // Removes the records of all selected rows (whatever order the rows stand in), marks the
  // antenna table changed and refills the list in table order. The store is not written.
  void DeleteSelectedAntennas();
  // The order of two rows for the column-click sort: the records at the table's indexes a and
  // b compared by column's field (1-4) as stored CP932 bytes through Z_CompareString; flag 1
  // reverses it. 0 for any other column; an index that is no record of the table sorts last.
  int CompareListItems(int a, int b, int column, int flag) const;

  // Docks the window beside the active document window; false (and the document windows left
  // where they are) when any condition fails.
  bool DockBesideActiveView();

  model::AntCorrState& State() { return m_state; }
  AntennaListView& List() { return m_list; }
  CLPrgDispDlg* ProgressDlg() const { return m_pProgressDlg; }
  int ChildWasMaximized() const { return m_bChildWasMaximized; }
  // Whether the export runs (on its worker) or a modal dialog of the window is open; commands
  // and closes wait for its end.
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
  // Opens the management information (32777) or online update (32781) dialog modally and
  // returns at once; the window is busy until it has closed (UpdateDialogEnded).
  void RunUpdateDialog(int command);
  // The update dialog has closed: the rows anew if it changed the antennas, then what waited.
  void UpdateDialogEnded();
  // Runs the commands held back while busy, in the order they came.
  void RunDeferred();
  // Runs an operation that saves with the workspace lock held from the check of the store's
  // generation to its end, so that no other program changes the workspace in between; says
  // so and runs nothing when another program holds the lock. A save the operation had
  // refused because another program had saved meanwhile is followed by the reload question.
  void RunSaving(const std::function<void()>& operation);
  // RunSaving's two halves, for an operation that ends on a worker's completion: false when
  // the lock could not be taken (and said so).
  bool BeginSaving();
  void EndSaving();
  // When another program saved since the tables were loaded (or replaced the store): reloads
  // and refills without unsaved changes here, else asks first (not again for a store already
  // declined).
  void CatchUpWithStore();
  // The store watcher's notice: the check runs once no command, dialog or box is in the way.
  void OnStoreChanged();
  // Asks text (a reload question); yes: reloads the tables and refills the list, true.
  // No: the tables stay as they are, and the store declined is kept.
  bool AskToReload(const char* text, unsigned defaultButton);
  void ReloadAndRefill();
  // Keeps the store's stamp when the tables are at its generation (after a load or a save).
  void RememberStoreStamp();
  void ShowFailure(const std::string& message, unsigned icon);
  int PaneId() const;

  model::AntCorrState m_state;
  importpcv::ImportState m_import;
  AntennaListView m_list;
  std::unique_ptr<host::IMessageBox> m_pMessageBox;
  std::unique_ptr<host::IFileDialog> m_pFileDialog;
  int m_bChildWasMaximized = 0;
  CLPrgDispDlg* m_pProgressDlg = nullptr;
  // The export's progress from its worker to m_pProgressDlg.
  std::unique_ptr<host_qt::CQueuedProgress> m_pQueuedProgress;
  QFuture<ExportResult> m_export;  // the export's worker, once one has run
  // While the export runs, or a modal dialog of the window is open: the modal window keeps the
  // user's commands out; a close (the window's, the host's) and a command that arrives by
  // another way wait in m_deferred (kIdCancel for a close of the window, kDeferredHostClose for
  // the host's) and run, in order, at the end.
  int m_nBusy = 0;
  std::vector<int> m_deferred;
  // The open management or online dialog, and the antenna table as it was when it opened.
  std::unique_ptr<CInfDispDlg> m_pUpdateDlg;
  std::vector<model::AntennaRecord> m_antennasBeforeDialog;
  bool m_bAutoDelete = false;
  int m_nWaitingThresholdMs;
  std::unique_ptr<StoreWatcher> m_pStoreWatcher;
  std::unique_ptr<host::WorkspaceLock> m_pSavingLock;  // held from BeginSaving to EndSaving
  model::StoreStamp m_storeStamp;     // the store as the tables were last loaded or saved
  model::StoreStamp m_declinedStamp;  // the store whose reload was declined
};

}  // namespace modulewindow
