/*
 * Compares the installed versions with a catalogue fetched on a worker thread, shows them, and
 * keeps part of them current by a timer. OnInitDialog resets the state and starts the fetch; its
 * continuation stores the catalogue, fills the rows and only then starts the refresh timer. A wait
 * is framed by BeginWait and EndWait: between them m_bWorking blocks cancelling, and a window
 * appears if the threshold timer runs out first. m_bFetching and m_bUpdating hold the refresh back
 * while the data behind the rows are changing.
 */
#include "modulewindow/InfDispDlg.h"

#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host_qt/QtMessageBox.h"
#include "modulewindow/MainDlg.h"
#include "modulewindow/ProgressDlg.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/Translate.h"
#include "update/CompareVersion.h"
#include "update/InstalledVersions.h"

namespace modulewindow {

namespace {

constexpr char kMsgJsimNotRegistered[] = "位相特性データが未登録です";
constexpr char kMsgPleaseWait[] = "しばらくお待ちください。";
// How often a progress window shows the counters anew.
constexpr int kWaitTickMs = 50;
// The antenna.ini row never shows this version of the two it compares.
constexpr char kHiddenAntIniVersion[] = "6.29";

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// Compares two CP932 version texts: negative, 0 or positive as installed is older, equal or
// newer; sets the flag pair from it.
void CompareInto(const std::string& installed, const std::string& latest, int* differs,
                 int* newer) {
  // An older installed version gives differs 1 and newer 0, an equal one 0 and 0, a newer one 1
  // and 1.
  const int r = update::CompareVersion(installed.c_str(), latest.c_str());
  *differs = r != 0 ? 1 : 0;
  *newer = r > 0 ? 1 : 0;
}

}  // namespace

platform::Result<std::string> CatalogueFilePath(const host::Workspace& ws) {
  const std::string folder = host::ZeltoIni(ws).GetZeltoTempRootPath();
  std::error_code ec;
  (void)platform::MakeFolders(folder, 0700);  // downloads are ours alone until applied
  // This test decides, not the result of MakeFolders, so a folder that already exists passes; with
  // ec a file system error counts as no folder instead of throwing.
  if (!std::filesystem::is_directory(folder, ec)) {
    return platform::Fail(platform::Tr("%1: the folder for downloads cannot be created", folder));
  }
  return folder + "/GnssInfo.Xml";
}

CInfDispDlg::CInfDispDlg(CMainDlg* pMainDlg, int templateId)
    : CZfxDialog(templateId, pMainDlg != nullptr ? pMainDlg->Window() : nullptr,
                 &ModuleResources()),
      m_pMainDlg(pMainDlg) {
  ResetSizControl();
  // It fires at most once per wait; the repeating m_tick takes over when a progress window is
  // shown.
  m_threshold.setSingleShot(true);
  QObject::connect(&m_threshold, &QTimer::timeout, [this] { ShowWaitWindow(); });
  QObject::connect(&m_tick, &QTimer::timeout, [this] {
    if (m_pWaitWindow != nullptr && m_fnProgress) m_fnProgress(*m_pWaitWindow);
  });
  if (pMainDlg != nullptr) {
    m_server.ws = pMainDlg->State().ws;
    m_nWaitingThresholdMs = pMainDlg->WaitingThreshold();
  }
}

// Waiting in the destructor's body matters, because the members, m_progress among them, are
// destroyed after it.
CInfDispDlg::~CInfDispDlg() {
  // The worker writes m_progress until it returns.
  m_work.waitForFinished();
}

int CInfDispDlg::OnInitDialog() {
  CZfxDialog::OnInitDialog();
  // The box must exist before the fetch starts, since the fetch's continuation may tell a file
  // error through it.
  m_pMessageBox = std::make_unique<host_qt::QtMessageBox>(kModuleTitle, Window());
  // The status line's text may be longer than one line of the dialog.
  if (auto* status = qobject_cast<QLabel*>(GetDlgItem(kStatusLine))) status->setWordWrap(true);
  // Unreadable settings leave the server unnamed: the fetch then fails without any traffic.
  if (platform::Result<host::ModuleSettings> s = host::ReadModuleSettings(m_server.ws))
    m_server.settings = std::move(*s);
  ResetStatus();
  // Paired with ShowHeld in CatalogueFetched, the last step of the fetch's continuation.
  HoldShow();
  FetchCatalogue();
  return 1;
}

void CInfDispDlg::CatalogueFetched() { ShowHeld(); }

void CInfDispDlg::OnCancel() {
  // The continuation of a running worker still uses this dialog, so cancelling is ignored until
  // EndWait has cleared the mark.
  if (m_bWorking) return;
  CZfxDialog::OnCancel();
}

void CInfDispDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  CZfxDialog::OnDestroy();
}

void CInfDispDlg::ResetStatus() {
  m_strCfgUpdateInstalled.clear();
  // The old info stays in place, but with bRead false the refreshes compare nothing with it.
  m_catalogue.bRead = false;
  m_bCfgDiffers = m_bRxDiffers = m_bAntDiffers = 0;
  m_bCfgNewer = m_bRxNewer = m_bAntNewer = 0;
}

void CInfDispDlg::FetchCatalogue() {
  FetchCatalogueFile([this](update::CatalogueFetch fetch) {
    m_catalogue = std::move(fetch);
    // This first pass fills the rows before a message box can hold things up. When the dialog
    // opens, the product version is still empty here; the second pass below compares the one read
    // in between.
    RefreshStatus();
    TellFileError(m_catalogue.transfer);
    if (m_pMainDlg != nullptr)
      m_strCfgUpdateInstalled = update::GetInstalledVersions(m_pMainDlg->State());
    RefreshStatus();
    // Started whether or not the catalogue could be read, so the installed product version keeps
    // being refreshed even without a comparison.
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    CatalogueFetched();
  });
}

void CInfDispDlg::FetchCatalogueFile(std::function<void(update::CatalogueFetch)> then) {
  platform::Result<std::string> made = CatalogueFilePath(m_server.ws);
  // A folder that cannot be created leaves path empty: the fetch still runs and its result reaches
  // then in the usual way, but the removal is skipped.
  const std::string path = made ? *made : std::string();
  m_bFetching = true;
  // The worker takes copies: nothing of the dialog but its counters is touched meanwhile.
  RunWorker<update::CatalogueFetch>(
      [server = m_server, path, progress = &m_progress] {
        return update::FetchCatalogueFile(server, path, progress);
      },
      true, nullptr,
      [this, path, then = std::move(then)](update::CatalogueFetch fetch) {
        m_bFetching = false;
        if (!path.empty()) {
          std::error_code ec;
          // The catalogue's content is already in fetch, so a file that cannot be deleted is no
          // reason to fail; the ec form does not throw.
          std::filesystem::remove(path, ec);
        }
        then(std::move(fetch));
      });
}

void CInfDispDlg::BeginWait(bool waitingForm, std::function<void(CLPrgDispDlg&)> progress) {
  m_bWorking = true;
  m_bWaitingForm = waitingForm;
  m_fnProgress = std::move(progress);
  // A negative threshold counts as 0, which lets the window appear as soon as events are served.
  m_threshold.start(std::max(m_nWaitingThresholdMs, 0));
}

void CInfDispDlg::ShowWaitWindow() {
  // The wait may be over, or its window already up, when this is called.
  if (!m_bWorking || m_pWaitWindow != nullptr) return;
  m_pWaitWindow = std::make_unique<CLPrgDispDlg>(Window());
  m_pWaitWindow->CreateModeless(kModuleTitle);
  // The waiting form shows no counters, so the tick that drives the progress callback is started
  // only for the other form.
  if (m_bWaitingForm) {
    m_pWaitWindow->ShowWaitingForm();
  } else {
    m_pWaitWindow->ShowWindow(host_qt::SW_SHOW);
    m_tick.start(kWaitTickMs);
  }
  ++m_nWindowsShown;
}

void CInfDispDlg::EndWait() {
  // The timers stop before the callback and the window go, so no tick can reach either. A wait
  // shorter than the threshold ends here without ever having shown a window.
  m_threshold.stop();
  m_tick.stop();
  m_fnProgress = nullptr;
  if (m_pWaitWindow != nullptr) {
    m_pWaitWindow->ShowWindow(host_qt::SW_HIDE);
    m_pWaitWindow->DestroyWindow();
    m_pWaitWindow.reset();
  }
  m_bWorking = false;
}

int CInfDispDlg::Message(const std::string& text, unsigned flags) {
  return m_pMessageBox->Show(text, flags);
}

void CInfDispDlg::TellFileError(const update::TransferResult& r) {
  const std::string text = update::FileErrorOf(r);
  if (!text.empty()) Message(text, host::MB_OK | host::MB_ICONEXCLAMATION);
}

std::string CInfDispDlg::SlotVersion(int kind) const {
  if (m_pMainDlg == nullptr) return {};
  const model::VersionSlot& s = m_pMainDlg->State().Slot(kind);
  // The length is bounded by the array, since a version that fills it has no terminating zero.
  return std::string(s.version, strnlen(s.version, sizeof s.version));
}

std::string CInfDispDlg::SlotName(int kind) const {
  if (m_pMainDlg == nullptr) return {};
  const model::VersionSlot& s = m_pMainDlg->State().Slot(kind);
  return std::string(s.name, strnlen(s.name, sizeof s.name));
}

void CInfDispDlg::RefreshStatus() {
  m_bCfgDiffers = m_bRxDiffers = m_bAntDiffers = 0;
  m_bCfgNewer = m_bRxNewer = m_bAntNewer = 0;
  SetDlgItemText(kCfgInstalled, Utf8(m_strCfgUpdateInstalled));
  // Without a main window there are no slots to read: the flags stay 0 and the other rows keep
  // their text.
  if (m_pMainDlg == nullptr) return;
  const update::GnssInfo& info = m_catalogue.info;
  if (m_catalogue.bRead) {
    CompareInto(m_strCfgUpdateInstalled, info.cfgUpdate.version, &m_bCfgDiffers, &m_bCfgNewer);
    // An empty receiver version is not compared, so its flags stay 0 and a missing receiver file
    // cannot raise the red line; the antenna version is compared even when empty.
    if (!SlotVersion(model::kSlotReceiverIni).empty())
      CompareInto(SlotVersion(model::kSlotReceiverIni), info.receiverVersion, &m_bRxDiffers,
                  &m_bRxNewer);
    CompareInto(SlotVersion(model::kSlotVendorAntennaIni), info.antennaVersion, &m_bAntDiffers,
                &m_bAntNewer);
  }
  SetDlgItemText(kStatusLine, IsPartialMismatch() != 0 ? kMsgPartialMismatch : "");

  const std::string data = SlotVersion(model::kSlotAntennaData);
  const std::string custom = SlotVersion(model::kSlotCustomAntennaIni);
  // The older of the two is shown: data 6.31 with custom 6.30 gives 6.30, and equal versions give
  // data.
  const std::string shown =
      update::CompareVersion(data.c_str(), custom.c_str()) > 0 ? custom : data;
  // Skipping the hidden version leaves the row's previous text standing; it is not cleared.
  if (shown != kHiddenAntIniVersion) SetDlgItemText(kAntIniInstalled, Utf8(shown));

  const std::string jsimName = SlotName(model::kSlotJsim);
  if (!jsimName.empty()) {
    SetDlgItemText(kJsimLabel, Utf8(jsimName) + "：");
    SetDlgItemText(kJsimInstalled, Utf8(SlotVersion(model::kSlotJsim)));
  } else {
    SetDlgItemText(kJsimLabel, kMsgJsimNotRegistered);
  }
  SetDlgItemText(kUpdInstalled, Utf8(SlotVersion(model::kSlotUpdate)));
  ApplyColors();
}

void CInfDispDlg::RefreshInstalled() {
  m_strCfgUpdateInstalled.clear();
  if (m_pMainDlg != nullptr)
    m_strCfgUpdateInstalled = update::GetInstalledVersions(m_pMainDlg->State());
  SetDlgItemText(kCfgInstalled, Utf8(m_strCfgUpdateInstalled));
  if (m_pMainDlg == nullptr) return;
  const update::GnssInfo& info = m_catalogue.info;
  // Each pair is zeroed before its comparison, so one that is skipped reads as equal instead of
  // keeping the last result.
  m_bCfgDiffers = m_bCfgNewer = 0;
  if (m_catalogue.bRead)
    CompareInto(m_strCfgUpdateInstalled, info.cfgUpdate.version, &m_bCfgDiffers, &m_bCfgNewer);
  m_bRxDiffers = m_bRxNewer = 0;
  if (m_catalogue.bRead && !SlotVersion(model::kSlotReceiverIni).empty())
    CompareInto(SlotVersion(model::kSlotReceiverIni), info.receiverVersion, &m_bRxDiffers,
                &m_bRxNewer);
  m_bAntDiffers = m_bAntNewer = 0;
  if (m_catalogue.bRead)
    CompareInto(SlotVersion(model::kSlotVendorAntennaIni), info.antennaVersion, &m_bAntDiffers,
                &m_bAntNewer);
  SetDlgItemText(kStatusLine, IsPartialMismatch() != 0 ? kMsgPartialMismatch : "");
  ApplyColors();
}

int CInfDispDlg::IsPartialMismatch() const {
  // When the product itself differs, in either direction, the line stays empty. With the product
  // equal, an antenna pair of differs 1 and newer 0 gives 1, while 1 and 1, a newer file, gives 0.
  if (m_bCfgDiffers != 0) return 0;
  return ((m_bAntDiffers != 0 && m_bAntNewer == 0) || (m_bRxDiffers != 0 && m_bRxNewer == 0)) ? 1
                                                                                              : 0;
}

void CInfDispDlg::OnTimer(unsigned id) {
  // Other timers belong to the base class.
  if (id != kRefreshTimer) {
    CZfxDialog::OnTimer(id);
    return;
  }
  // A catalogue is being fetched: the rows are filled once it is here.
  if (m_bFetching || m_bUpdating) return;
  RefreshInstalled();
}

void CInfDispDlg::SetTextColor(int id, unsigned color) {
  // The background is opaque, so it takes the window's own colour to blend in; white serves when
  // there is no window yet.
  const QColor back =
      Window() != nullptr ? Window()->palette().color(QPalette::Window) : QColor(Qt::white);
  SetDlgItemColors(
      id, color,
      host_qt::ColorRef(static_cast<unsigned>(back.red()), static_cast<unsigned>(back.green()),
                        static_cast<unsigned>(back.blue())));
}

void CInfDispDlg::ApplyColors() { SetTextColor(kStatusLine, host_qt::ColorRef(255, 0, 0)); }

}  // namespace modulewindow
