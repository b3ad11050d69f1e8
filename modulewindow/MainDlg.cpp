#include "modulewindow/MainDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTreeView>
#include <algorithm>
#include <cstring>

#include "exportpcv/ExportCommand.h"
#include "host/Utilities.h"
#include "host/WorkspaceLock.h"
#include "host_qt/BackgroundTask.h"
#include "host_qt/HostFrame.h"
#include "host_qt/QtFileDialog.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/SizControl.h"
#include "model/AntennaStore.h"
#include "model/CalibrationStore.h"
#include "model/ConfigFolders.h"
#include "model/DeleteAntennas.h"
#include "model/FixedText.h"
#include "model/PcvEntry.h"
#include "model/SortAntennas.h"
#include "modulewindow/AntDispDlg.h"
#include "modulewindow/AntennaSortProxy.h"
#include "modulewindow/Entry.h"
#include "modulewindow/ExportFlow.h"
#include "modulewindow/ImportController.h"
#include "modulewindow/InfDispDlg.h"
#include "modulewindow/OnlineDlg.h"
#include "modulewindow/ProgressDlg.h"
#include "modulewindow/Resources.h"
#include "platform/Cp932.h"
#include "plot/PolarPattern.h"

namespace modulewindow {

namespace {

constexpr unsigned kCommandWindowStyle = 769;
// Panes of the host that a command window never hides or shows.
constexpr int kFixedPaneA = 1024;
constexpr int kFixedPaneB = 1025;

constexpr char kMsgNotImported[] =
    "位相特性データをインポートしていません。\n\n位相特性データを入手し、インポートを行った後、\n"
    "計算作業を行うようにしてください。";
constexpr char kMsgNotExported[] =
    "位相特性データをエクスポートしてないアンテナが存在します。\n終了してもよろしいですか？";
constexpr char kMsgNotSaved[] = "アンテナデータを保存していませんが、\n終了してもよろしいですか？";
constexpr char kMsgNoOffice[] =
    "ＱＦＳ/ＱＤＳがインストールされていません。\nエクスポートを中止します。";
constexpr char kMsgDelete[] = "選択したアンテナを削除します。\nよろしいですか？";
constexpr char kMsgRestore[] =
    "アンテナ情報を初期状態に戻します。\n現在のアンテナ情報は破棄されますが、よろしいですか？";
constexpr char kMsgSaveRefused[] =
    "他のプログラムがアンテナデータを保存したため、保存できませんでした。\n"
    "保存されたアンテナデータを読み込みますか？\n"
    "（読み込まない場合、この画面での変更は保存されません。）";
constexpr char kMsgStoreChanged[] =
    "他のプログラムがアンテナデータを保存しました。\n"
    "保存されたアンテナデータを読み込みますか？\n"
    "（読み込むと、保存していない変更は破棄されます。）";
constexpr char kMsgWorkspaceInUse[] =
    "他のプログラムがアンテナデータを使用中です。\n"
    "そのプログラムの終了後、もう一度実行してください。";

// In m_deferred: the host asked to close while the window was busy. Once the work has ended the
// host's frame is closed anew, so that the close runs as a close of the frame runs: the window's
// close sequence first, then the frame, unless the sequence is declined.
constexpr int kDeferredHostClose = -1;

host_qt::CZSvyFrameWnd* SurveyFrame() {
  return dynamic_cast<host_qt::CZSvyFrameWnd*>(host_qt::ZltGetMainWnd());
}

// The history's words for a deletion from the list: how many antennas, the first few names.
model::ChangeNote DeletionNote(const model::AntennaTables& t, const std::vector<int>& indexes) {
  std::vector<int> unique(indexes);
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  std::string names;
  int shown = 0;
  for (const int i : unique) {
    if (i < 0 || static_cast<size_t>(i) >= t.antennas.size()) continue;
    if (++shown > 3) {
      names += ", ...";
      break;
    }
    names += (names.empty() ? "" : ", ") +
             platform::Cp932ToUtf8(model::FieldText(t.antennas[static_cast<size_t>(i)].rinexName));
  }
  const size_t n = unique.size();
  return model::ChangeNote{
      "window delete (" + std::to_string(n) + (n == 1 ? " antenna: " : " antennas: ") + names + ")",
      std::nullopt, 0};
}

}  // namespace

using host_qt::CZSvyFrameWnd;

CMainDlg::CMainDlg(host_qt::ZCmdData* pCmd, QWidget* parent, const host::Workspace& ws)
    : CZPrgDlg(pCmd, kMainDialog, parent, &ModuleResources(), kCommandWindowStyle),
      m_nWaitingThresholdMs(kWaitingThresholdMs) {
  m_state.ws = ws;
}

CMainDlg::~CMainDlg() {
  // The export's worker refers to the tables and the progress seam: they go only after it.
  m_export.waitForFinished();
  if (host_qt::CZFrameWnd* frame = host_qt::ZltGetMainWnd()) {
    host_qt::CZMDIChildWnd* child = frame->MDIGetActive();
    if (m_bChildWasMaximized != 0 && child != nullptr && !child->IsZoomed()) child->MDIMaximize();
  }
  if (CZSvyFrameWnd* svy = SurveyFrame()) {
    const int pane = PaneId();
    if (pane != kFixedPaneA && pane != kFixedPaneB) svy->ShowAutoPartPane(pane);
  }
  if (m_pProgressDlg != nullptr) {
    m_pProgressDlg->DestroyWindow();
    delete m_pProgressDlg;
  }
}

int CMainDlg::PaneId() const { return CmdData() != nullptr ? CmdData()->m_nPaneId : 0; }

int CMainDlg::OnInitDialog() {
  CZPrgDlg::OnInitDialog();
  m_pMessageBox = std::make_unique<host_qt::QtMessageBox>(kModuleTitle, Window());
  m_pFileDialog = std::make_unique<host_qt::QtFileDialog>(Window());

  if (CZSvyFrameWnd* svy = SurveyFrame()) {
    const int pane = PaneId();
    if (pane != kFixedPaneA && pane != kFixedPaneB) svy->HideAutoPartPane(pane);
  }
  // Without the office software the module goes on: the export then says so.
  const model::FolderSearch folders = model::InitConfigPaths(m_state);
  if (!folders.notice.empty()) ShowFailure(folders.notice, host::MB_ICONSTOP);
  CenterWindow();

  m_list.Attach(this, kAntennaList, m_state.antennas);
  m_list.AddColumn(host_qt::kColumnCenter, "--999--", "No", "", 0);
  m_list.AddColumn(host_qt::kColumnLeft, "---- " + std::string(14, 'M') + "  GSI ----",
                   "アンテナ名", "", 0);
  m_list.AddColumn(host_qt::kColumnLeft, "---- " + std::string(37, 'M') + " ----",
                   "アンテナ名(詳細)", "", 0);
  m_list.AddColumn(host_qt::kColumnLeft, "---- Nippon GPS Sol. ----", "製造者", "", 0);
  m_list.AddColumn(host_qt::kColumnCenter, "---- 06/12/07 ----", "PCV Ver.", "", 0);
  m_list.AddColumnEnd(1, 1);
  m_list.SetFixColumn(0);
  m_list.SetIdxColumn(1);
  m_list.SetRowHeight(16);
  m_list.SetColumnAlignment(0, host_qt::kColumnCenter);

  if (platform::Result<model::StoreLoad> loaded =
          model::LoadStore(m_state, model::StoreSource::Working);
      !loaded.ok()) {
    ShowFailure(loaded.message(), host::MB_ICONSTOP);
  }
  model::SortAntennasByName(m_state.antennas);
  FillAntennaList();
  RememberStoreStamp();
  m_pStoreWatcher = std::make_unique<StoreWatcher>(model::WorkingStorePath(m_state.ws),
                                                   [this] { OnStoreChanged(); });

  m_pProgressDlg = new CLPrgDispDlg(Window());
  m_pProgressDlg->CreateModeless(kModuleTitle);
  m_pQueuedProgress =
      std::make_unique<host_qt::CQueuedProgress>(m_pProgressDlg, m_pProgressDlg->Window());

  host_qt::iSizControl* siz = GetSizControl();
  if (siz == nullptr) return 1;
  siz->SetHVMax(0, 0);
  siz->SetParent(this);
  siz->SetChild(m_list.Widget(), 48, 1, 1);

  CZSvyFrameWnd* svy = SurveyFrame();
  if (svy != nullptr && svy->GetModeCmdPain() != 0 && DockBesideActiveView()) return 1;
  if (siz->GetDefault() != 0)
    MoveWindow(siz->GetDefLeft(), siz->GetDefTop(), siz->GetDefW(), siz->GetDefH());
  else
    MoveWin();
  return 1;
}

void CMainDlg::DoDataExchange(host_qt::CDataExchange* pDX) { CZPrgDlg::DoDataExchange(pDX); }

bool CMainDlg::DockBesideActiveView() {
  host_qt::iSizControl* siz = GetSizControl();
  if (siz == nullptr || !siz->IsVertiFree()) return false;
  host_qt::CZFrameWnd* frame = host_qt::ZltGetMainWnd();
  if (frame == nullptr) return false;
  host_qt::CZMDIChildWnd* child = frame->MDIGetActive();
  if (child == nullptr) return false;
  m_bChildWasMaximized = child->IsZoomed() ? 1 : 0;
  if (m_bChildWasMaximized == 0) return false;
  if (child->m_nViewCount > 1 || child->m_nSplitCount > 1) return false;
  host_qt::CZDocument* doc = host_qt::ZltGetActiveDocument();
  if (doc == nullptr || doc->m_nHostFlag != 0) return false;
  host_qt::CZView* view = host_qt::ZltGetActiveView();
  if (view == nullptr) return false;

  const QRect rv = view->GetWindowRect();
  const QRect rw = GetWindowRect();
  int width = siz->GetDefW();
  if (rw.width() > width)
    width = rw.width();
  else if (!siz->IsHorizFree() && siz->GetDefW() > siz->GetLimitW())
    width = rw.width();
  if (width < 1) return false;
  MoveWindow(rv.left(), rv.top(), width, rv.height());

  const int w = GetWindowRect().width();
  if (w < 1 || rv.width() < w + 101) return false;
  frame->MDIRestore(child);
  for (host_qt::CZMDIChildWnd* c = frame->GetFirstMDIChildWnd(); c != nullptr;
       c = frame->GetNextMDIChildWnd(c))
    c->MoveWindow(w + 4, 4, rv.width() - w - 4, rv.height() - 4);
  return true;
}

void CMainDlg::OnCancel() {
  if (m_nBusy > 0) {
    // A close asked for during the export runs once it has ended.
    m_deferred.push_back(host_qt::kIdCancel);
    return;
  }
  if (m_state.links.empty()) {
    m_pMessageBox->Show(kMsgNotImported, host::MB_OK | host::MB_ICONSTOP);
  } else {
    const bool bUnexported =
        std::any_of(m_state.jsimRecords.begin(), m_state.jsimRecords.end(),
                    [](const model::JsimPcvRecord& r) { return r.exported == 0; });
    if (bUnexported && m_pMessageBox->Show(kMsgNotExported, host::MB_YESNO | host::MB_ICONQUESTION |
                                                                host::MB_DEFBUTTON2) == host::IDNO)
      return;
  }
  if (m_state.dirty != 0 &&
      m_pMessageBox->Show(
          kMsgNotSaved, host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2) == host::IDNO)
    return;
  CZPrgDlg::OnCancel();
}

bool CMainDlg::OnHostMessage(unsigned msg) {
  if (msg != host_qt::kMsgCloseCmdWindow) return false;
  if (m_nBusy > 0) {
    m_deferred.push_back(kDeferredHostClose);
    return true;
  }
  OnCancel();
  return true;
}

bool CMainDlg::OnCommand(int id) {
  if (m_nBusy > 0) {
    // Nothing may change the tables the export is walking, nor close the window under it.
    m_deferred.push_back(id);
    return true;
  }
  switch (id) {
    case kCmdImportJsim:
      RunSaving([this] {
        (void)ImportJsim(m_state, m_import, *m_pFileDialog, *m_pMessageBox,
                         [this] { FillAntennaList(); });
      });
      return true;
    case kCmdImportUpdateIni:
      RunSaving([this] {
        (void)ImportUpdateIni(m_state, m_import, *m_pFileDialog, *m_pMessageBox,
                              [this] { FillAntennaList(); });
      });
      return true;
    case kCmdExport:
      RunExport();
      return true;
    case kCmdExit:
      OnCancel();
      return true;
    case kCmdRestore:
      RunSaving([this] { RunRestore(); });
      return true;
    case kCmdOnlineUpdate:
      RunSaving([this] { RunUpdateDialog(kCmdOnlineUpdate); });
      return true;
    case kCmdManagementInfo:
      RunUpdateDialog(id);
      return true;
    case kCmdAntennaInfo: {
      const std::vector<int> rows = m_list.GetSelectedRows();
      if (!rows.empty()) ShowAntennaInfo(rows.front());
      return true;
    }
    case kCmdDeleteAntenna:
      RunDelete();
      return true;
    default:
      return CZPrgDlg::OnCommand(id);
  }
}

int CMainDlg::GetRecordIndex(int row) const {
  const int index = m_list.GetItemRecord(row);
  return index >= 0 && static_cast<size_t>(index) < m_state.antennas.size() ? index : -1;
}

int CMainDlg::CompareListItems(int a, int b, int column, int flag) const {
  const auto record = [this](int index) -> const model::AntennaRecord* {
    const auto& antennas = m_state.antennas;
    return index >= 0 && static_cast<size_t>(index) < antennas.size()
               ? &antennas[static_cast<size_t>(index)]
               : nullptr;
  };
  return CompareAntennaColumn(record(a), record(b), column, flag);
}

void CMainDlg::OnListNotify(int controlId, const host_qt::ListNotify& notify) {
  if (controlId != kAntennaList) {
    CZPrgDlg::OnListNotify(controlId, notify);
    return;
  }
  switch (notify.m_code) {
    case host_qt::ListNotify::kColumnClick:
      SortByColumn(notify.m_nSubItem);
      break;
    case host_qt::ListNotify::kDoubleClick:
      if (notify.m_nItem >= 0) ShowAntennaInfo(notify.m_nItem);
      break;
    case host_qt::ListNotify::kRightClick:
      ShowListMenu(notify.m_ptScreen);
      break;
  }
}

void CMainDlg::SortByColumn(int column) {
  // The "No" column does not sort, and neither moves the rows nor the mark.
  if (column <= 0 || column >= AntennaTableModel::kColumnCount) return;
  int sorted = -1;
  int flag = 0;
  m_list.GetColumnSortState(&sorted, &flag);
  const int newFlag = column == sorted ? (flag == 0 ? 1 : 0) : 0;
  m_list.SortItems(column, newFlag);
}

void CMainDlg::ShowListMenu(const QPoint& ptScreen) {
  if (m_list.GetSelectedCount() == 0) return;
  const QPoint pt(std::max(0, ptScreen.x()), std::max(0, ptScreen.y()));
  (void)TrackPopupMenu(kListMenu, 0, pt);
}

void CMainDlg::RunDelete() {
  if (m_list.GetSelectedCount() == 0) return;
  if (m_pMessageBox->Show(kMsgDelete, host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK)
    return;
  DeleteSelectedAntennas();
}

void CMainDlg::DeleteSelectedAntennas() {
  const std::vector<int> rows = m_list.GetSelectedRows();
  if (rows.empty()) return;
  std::vector<int> indexes;
  indexes.reserve(rows.size());
  // Through each row's record, so that a column sort has no say in what goes.
  for (const int row : rows)
    if (const int index = GetRecordIndex(row); index >= 0) indexes.push_back(index);
  const model::ChangeNote note = DeletionNote(m_state, indexes);
  if (platform::Result<> r = model::DeleteAntennas(m_state, indexes); !r.ok())
    ShowFailure(r.message(), host::MB_ICONSTOP);
  else if (!indexes.empty())
    m_state.changeNotes.push_back(note);  // recorded by the save that writes the deletion
  FillAntennaList();
}

void CMainDlg::ShowAntennaInfo(int row) {
  const int index = GetRecordIndex(row);
  if (index < 0) return;
  CAntDispDlg dlg(this);
  const model::AntennaRecord& antenna = m_state.antennas[static_cast<size_t>(index)];
  dlg.m_antenna = antenna;
  if (const int entry = model::FindPcvEntry(m_state, antenna); entry >= 0) {
    dlg.m_pcvEntry = m_state.jsimRecords[static_cast<size_t>(entry)];
    // A store whose kept calibrations cannot be read shows the curves alone.
    const platform::Result<std::vector<model::KeptCalibration>> kept =
        model::ReadKeptCalibrations(model::WorkingStorePath(m_state.ws));
    if (kept) {
      if (const model::KeptCalibration* k = model::EntryCalibration(kept.value(), *dlg.m_pcvEntry))
        dlg.m_keptPattern = plot::PatternOf(*k);
    }
  }
  (void)dlg.DoModal();
}

void CMainDlg::OnUpdateCommand(host_qt::CCmdUI* pCmdUI) {
  if (pCmdUI->m_nID == kCmdAntennaInfo || pCmdUI->m_nID == kCmdDeleteAntenna)
    pCmdUI->Enable(m_list.GetSelectedCount() > 0);
}

void CMainDlg::RunExport() {
  if (m_state.vendorPresent == 0) {
    m_pMessageBox->Show(kMsgNoOffice, host::MB_OK | host::MB_ICONEXCLAMATION);
    return;
  }
  // From its question on, the export is the window's one command: what arrives meanwhile by
  // another way than the user's input (the host's close, a close of the window) waits in
  // m_deferred.
  ++m_nBusy;
  if (!BeginSaving()) {
    --m_nBusy;
    RunDeferred();
    return;
  }
  if (AskExport(m_state, *m_pMessageBox)) {  // it has said why not
    EndSaving();
    --m_nBusy;
    RunDeferred();
    return;
  }
  // The export walks and saves the tables on a worker, holding the workspace lock until its
  // end. The progress window is modal meanwhile, so that no command of the user can reach the
  // window.
  m_pProgressDlg->ShowWindow(host_qt::SW_SHOW);
  m_export = host_qt::RunInBackground<ExportResult>(
      Window(), [this] { return exportpcv::ExportPcv(m_state, *m_pQueuedProgress); },
      [this](const ExportResult& r) {
        m_pProgressDlg->ShowWindow(host_qt::SW_HIDE);
        TellExport(r, m_state, *m_pMessageBox);
        EndSaving();
        --m_nBusy;
        RunDeferred();
      });
}

void CMainDlg::RunSaving(const std::function<void()>& operation) {
  if (!BeginSaving()) return;
  operation();
  EndSaving();
}

bool CMainDlg::BeginSaving() {
  auto lock = std::make_unique<host::WorkspaceLock>();
  // No wait: the window would stand still while another program finishes its change.
  if (platform::Result<void, host::WorkspaceLock::Failure> r = lock->Acquire(m_state.ws, 0); !r) {
    if (r.code() == host::WorkspaceLock::Failure::InUse)
      m_pMessageBox->Show(kMsgWorkspaceInUse, host::MB_OK | host::MB_ICONEXCLAMATION);
    else
      ShowFailure(r.message(), host::MB_ICONSTOP);
    return false;
  }
  m_pSavingLock = std::move(lock);
  CatchUpWithStore();
  return true;
}

void CMainDlg::EndSaving() {
  m_pSavingLock.reset();
  if (Window() == nullptr) return;
  RememberStoreStamp();
  if (m_state.storeMoved) (void)AskToReload(kMsgSaveRefused, 0);
}

void CMainDlg::RememberStoreStamp() {
  const platform::Result<model::StoreStamp> now = model::ReadStoreStamp(m_state.ws);
  if (now.ok() && now->generation == m_state.storeGeneration) m_storeStamp = *now;
}

void CMainDlg::CatchUpWithStore() {
  const platform::Result<model::StoreStamp> now = model::ReadStoreStamp(m_state.ws);
  // A store that cannot be read is told by the load or the save that meets it.
  if (!now.ok()) return;
  const bool bReplaced = m_storeStamp.inode != 0 &&
                         (now->device != m_storeStamp.device || now->inode != m_storeStamp.inode);
  if (now->generation == m_state.storeGeneration && !bReplaced) return;
  if (m_state.dirty == 0) {
    ReloadAndRefill();
    return;
  }
  if (!(*now == m_declinedStamp)) (void)AskToReload(kMsgStoreChanged, host::MB_DEFBUTTON2);
}

void CMainDlg::OnStoreChanged() {
  if (Window() == nullptr) return;
  // Nothing may change the tables under a command, a dialog or a question.
  if (m_nBusy > 0 || QApplication::activeModalWidget() != nullptr) {
    m_pStoreWatcher->Retry();
    return;
  }
  host::WorkspaceLock lock;
  // A program in the middle of its change saves again at its end: the check waits for it.
  if (const platform::Result<void, host::WorkspaceLock::Failure> taken =
          lock.Acquire(m_state.ws, 0);
      !taken.ok() && taken.code() == host::WorkspaceLock::Failure::InUse) {
    m_pStoreWatcher->Retry();
    return;
  }
  CatchUpWithStore();
}

bool CMainDlg::AskToReload(const char* text, unsigned defaultButton) {
  if (m_pMessageBox->Show(text, host::MB_YESNO | host::MB_ICONQUESTION | defaultButton) !=
      host::IDYES) {
    const platform::Result<model::StoreStamp> now = model::ReadStoreStamp(m_state.ws);
    if (now.ok()) m_declinedStamp = *now;
    return false;
  }
  ReloadAndRefill();
  return true;
}

void CMainDlg::ReloadAndRefill() {
  const platform::Result<model::StoreLoad> r = model::ReloadStore(m_state);
  if (r.ok()) {
    m_state.dirty = 0;  // the tables are what the store holds now
    RememberStoreStamp();
  }
  FillAntennaList();
  if (!r.ok()) ShowFailure(r.message(), host::MB_ICONSTOP);
}

void CMainDlg::RunRestore() {
  if (m_pMessageBox->Show(kMsgRestore, host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK)
    return;
  // A restore that fails keeps the tables as they were loaded: the pristine data it may have
  // read was never saved, and the store still holds what the window showed.
  model::AntCorrState loaded = m_state;
  platform::Result<model::RestoreOutcome, model::SaveFault> r = model::RestoreStore(
      m_state, model::NoteFileChange("window restore", model::PristineStorePath(m_state.ws)));
  if (!r.ok() && r.code() != model::SaveFault::VersionFileNotWritten) m_state = std::move(loaded);
  FillAntennaList();
  if (!r.ok()) {
    ShowFailure(r.message(), host::MB_ICONSTOP);
  } else if (!r->strNote.empty()) {
    ShowFailure(r->strNote, host::MB_ICONEXCLAMATION);
  }
}

host::IProgress& CMainDlg::Progress() { return *m_pProgressDlg; }

void CMainDlg::RunUpdateDialog(int command) {
  // The dialogs work on this window's tables; nothing else runs meanwhile. What they do to the
  // antenna table (an import, a restore, a reload) the rows show once they close.
  m_antennasBeforeDialog = m_state.antennas;
  ++m_nBusy;
  if (command == kCmdOnlineUpdate)
    m_pUpdateDlg = std::make_unique<COnlineDlg>(this);
  else
    m_pUpdateDlg = std::make_unique<CInfDispDlg>(this);
  if (m_pUpdateDlg->OpenModal([this](int) { UpdateDialogEnded(); }) == 0) UpdateDialogEnded();
}

void CMainDlg::UpdateDialogEnded() {
  m_pUpdateDlg.reset();
  --m_nBusy;
  const std::vector<model::AntennaRecord> shown = std::move(m_antennasBeforeDialog);
  m_antennasBeforeDialog.clear();
  const std::vector<model::AntennaRecord>& now = m_state.antennas;
  if (now.size() != shown.size() ||
      (!now.empty() &&
       std::memcmp(now.data(), shown.data(), now.size() * sizeof(model::AntennaRecord)) != 0))
    FillAntennaList();
  RunDeferred();
}

void CMainDlg::RunDeferred() {
  std::vector<int> pending;
  pending.swap(m_deferred);
  for (const int id : pending) {
    if (Window() == nullptr) return;  // a close among them has destroyed the window
    if (id != kDeferredHostClose) {
      OnCommand(id);
    } else if (host_qt::CZFrameWnd* frame = host_qt::ZltGetMainWnd()) {
      // Asks this window again (now idle), then closes the frame unless the window stays.
      frame->Widget()->close();
    }
  }
}

void CMainDlg::ShowFailure(const std::string& message, unsigned icon) {
  if (m_pMessageBox != nullptr) m_pMessageBox->Show(message, host::MB_OK | icon);
}

void CMainDlg::OnDestroy() {
  m_pStoreWatcher.reset();
  ForgetMainDlg(this);
  m_state.ClearArrays();
  CZPrgDlg::OnDestroy();
  if (m_bAutoDelete) {
    // This runs inside a handler of the window; the object goes once that has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { delete this; }, Qt::QueuedConnection);
  }
}

void CMainDlg::FillAntennaList() {
  auto& antennas = m_state.antennas;
  for (size_t k = 0; k < antennas.size(); ++k)
    antennas[k].listRow = static_cast<decltype(antennas[k].listRow)>(k);
  m_list.Refill();
}

}  // namespace modulewindow
