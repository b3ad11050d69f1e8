#include "modulewindow/MainDlg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "exportpcv/ExportCommand.h"
#include "host/Utilities.h"
#include "host_qt/HostFrame.h"
#include "host_qt/QtFileDialog.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/SizControl.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/DeleteAntennas.h"
#include "model/FixedText.h"
#include "model/PcvEntry.h"
#include "model/SortAntennas.h"
#include "modulewindow/AntDispDlg.h"
#include "modulewindow/Entry.h"
#include "modulewindow/ExportFlow.h"
#include "modulewindow/ImportController.h"
#include "modulewindow/InfDispDlg.h"
#include "modulewindow/OnlineDlg.h"
#include "modulewindow/ProgressDlg.h"
#include "modulewindow/Resources.h"
#include "platform/Cp932.h"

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

std::string_view FieldBytes(const char* field, size_t size) {
  return std::string_view(field, strnlen(field, size));
}

std::string FieldText(const char* field, size_t size) {
  return platform::Cp932ToUtf8(FieldBytes(field, size));
}

// The stored bytes of the field a list column shows, up to its terminator; empty for a column
// without one.
std::string_view ColumnField(const model::AntennaRecord& a, int column) {
  switch (column) {
    case 1:
      return FieldBytes(a.rinexName, sizeof a.rinexName);
    case 2:
      return FieldBytes(a.detailName, sizeof a.detailName);
    case 3:
      return FieldBytes(a.manufacturer, sizeof a.manufacturer);
    case 4:
      return FieldBytes(a.pcvVersion, sizeof a.pcvVersion);
    default:
      return {};
  }
}

// What the column sort compares of a row: a copy of the stored bytes of the column's field, or
// no record for item data that is no record of the table; the row it was made for.
struct ListKey {
  std::string bytes;
  int row = 0;
  bool bRecord = false;
};

ListKey KeyOf(const model::AntennaRecord* record, int column, int row = 0) {
  ListKey key;
  key.row = row;
  if (record != nullptr) {
    key.bRecord = true;
    key.bytes = ColumnField(*record, column);
  }
  return key;
}

// The order of two keys of one column (see CompareListItems); rows without a record sort last
// in either direction.
int CompareListKeys(const ListKey& a, const ListKey& b, int flag) {
  if (!a.bRecord || !b.bRecord) return (a.bRecord ? 0 : 1) - (b.bRecord ? 0 : 1);
  const int r = host::Z_CompareString(a.bytes, b.bytes);
  return flag == 0 ? r : -r;
}

host_qt::CZSvyFrameWnd* SurveyFrame() {
  host_qt::CZFrameWnd* frame = host_qt::ZltGetMainWnd();
  if (frame == nullptr || !frame->IsKindOf(RUNTIME_CLASS(host_qt::CZSvyFrameWnd))) return nullptr;
  return static_cast<host_qt::CZSvyFrameWnd*>(frame);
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

  m_list.Attach(this, kAntennaList);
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

  m_pProgressDlg = new CLPrgDispDlg(Window());
  m_pProgressDlg->CreateModeless(kModuleTitle);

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
      (void)ImportJsim(m_state, m_import, *m_pFileDialog, *m_pMessageBox,
                       [this] { FillAntennaList(); });
      return true;
    case kCmdImportUpdateIni:
      (void)ImportUpdateIni(m_state, m_import, *m_pFileDialog, *m_pMessageBox,
                            [this] { FillAntennaList(); });
      return true;
    case kCmdExport:
      RunExport();
      return true;
    case kCmdExit:
      OnCancel();
      return true;
    case kCmdRestore:
      RunRestore();
      return true;
    case kCmdOnlineUpdate:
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

const model::AntennaRecord* CMainDlg::RecordAt(std::uintptr_t data) const {
  const auto& antennas = m_state.antennas;
  if (antennas.empty()) return nullptr;
  // A row holds where its record stood at the last fill; it is used only once it is found to
  // be a record of the table as it is now, never followed blindly.
  const auto first = reinterpret_cast<std::uintptr_t>(antennas.data());
  const std::uintptr_t size = sizeof(model::AntennaRecord);
  if (data < first || (data - first) % size != 0 || (data - first) / size >= antennas.size())
    return nullptr;
  return &antennas[(data - first) / size];
}

int CMainDlg::GetRecordIndex(int row) const {
  if (row < 0 || row >= m_list.GetItemCount()) return -1;
  const model::AntennaRecord* record = RecordAt(m_list.GetItemData(row));
  if (record == nullptr) return -1;
  const uint32_t index = record->listRow;
  return index < m_state.antennas.size() ? static_cast<int>(index) : -1;
}

int CMainDlg::CompareListItems(std::uintptr_t a, std::uintptr_t b, int column, int flag) const {
  if (column < 1 || column > 4) return 0;
  return CompareListKeys(KeyOf(RecordAt(a), column), KeyOf(RecordAt(b), column), flag);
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
  if (column <= 0) return;  // the "No" column does not sort
  int sorted = -1;
  int flag = 0;
  m_list.GetColumnSortState(&sorted, &flag);
  const int newFlag = column == sorted ? (flag == 0 ? 1 : 0) : 0;
  m_list.SetColumnSortState(column, newFlag);
  if (column > 4) return;  // no field: every row compares equal and stays where it is
  // The order of CompareListItems, with each row's record found and its key made once rather
  // than in every comparison. The keys hold copies of the fields, so that the comparisons do
  // not read every record.
  const int count = m_list.GetItemCount();
  std::vector<ListKey> keys;
  keys.reserve(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row)
    keys.push_back(KeyOf(RecordAt(m_list.GetItemData(row)), column, row));
  std::stable_sort(keys.begin(), keys.end(), [newFlag](const ListKey& a, const ListKey& b) {
    return CompareListKeys(a, b, newFlag) < 0;
  });
  std::vector<int> order;
  order.reserve(keys.size());
  for (const ListKey& k : keys) order.push_back(k.row);
  (void)m_list.ReorderItems(order);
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
  if (const int entry = model::FindPcvEntry(m_state, antenna); entry >= 0)
    dlg.m_pcvEntry = m_state.jsimRecords[static_cast<size_t>(entry)];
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
  ++m_nBusy;
  (void)modulewindow::RunExport(m_state, *m_pMessageBox, *m_pProgressDlg);
  --m_nBusy;
  RunDeferred();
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
  const std::vector<model::AntennaRecord> shown = m_state.antennas;
  const model::AntennaRecord* shownAt = m_state.antennas.data();
  ++m_nBusy;
  if (command == kCmdOnlineUpdate) {
    COnlineDlg dlg(this);
    dlg.DoModal();
  } else {
    CInfDispDlg dlg(this);
    dlg.DoModal();
  }
  --m_nBusy;
  const std::vector<model::AntennaRecord>& now = m_state.antennas;
  // The rows hold the records' addresses: a table moved elsewhere needs new rows, too.
  if (now.data() != shownAt || now.size() != shown.size() ||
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
    OnCommand(id);
  }
}

void CMainDlg::ShowFailure(const std::string& message, unsigned icon) {
  if (m_pMessageBox != nullptr) m_pMessageBox->Show(message, host::MB_OK | icon);
}

void CMainDlg::OnDestroy() {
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
  m_list.SetRedraw(false);
  m_list.DeleteAllItems();
  auto& antennas = m_state.antennas;
  for (size_t k = 0; k < antennas.size(); ++k) {
    model::AntennaRecord& a = antennas[k];
    a.listRow = static_cast<decltype(a.listRow)>(k);
    const int row = m_list.InsertItem(static_cast<int>(k), "");
    m_list.SetItemData(row, reinterpret_cast<std::uintptr_t>(&a));
    m_list.SetItemText(row, 1, FieldText(a.rinexName, sizeof a.rinexName));
    m_list.SetItemText(row, 2, FieldText(a.detailName, sizeof a.detailName));
    m_list.SetItemText(row, 3, FieldText(a.manufacturer, sizeof a.manufacturer));
    m_list.SetItemText(row, 4, FieldText(a.pcvVersion, sizeof a.pcvVersion));
  }
  m_list.SetRedraw(true);
}

}  // namespace modulewindow
