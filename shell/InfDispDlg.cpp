/*
 * Runs a dialog that compares installed data versions with those of a fetched catalogue. Opening
 * it clears the flags, fetches the catalogue on a worker thread, fills the rows and starts a timer
 * that works out the installed side again. Events are still handled while a fetch is waited for,
 * so a timer can fire in the middle of one, and m_bFetching then holds the refresh off. The
 * refresh methods set the differs and newer flags, from which IsPartialMismatch decides the status
 * line.
 */
#include "shell/InfDispDlg.h"

#include <QDialog>
#include <QPalette>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "host_qt/QtMessageBox.h"
#include "host_qt/UiThread.h"
#include "platform/Cp932.h"
#include "shell/MainDlg.h"
#include "shell/ProgressDlg.h"
#include "update/CatalogueSource.h"
#include "update/CompareVersion.h"
#include "update/InstalledVersions.h"

namespace shell {

namespace {

constexpr char kMsgJsimNotRegistered[] = "位相特性データが未登録です";
constexpr char kMsgPleaseWait[] = "しばらくお待ちください。";
// How often a wait looks at the progress counters while nothing else wakes it.
constexpr int kWaitTickMs = 50;
// The antenna.ini row never shows this version of the two it compares.
constexpr char kHiddenAntIniVersion[] = "6.29";

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// Compares two CP932 version texts: negative, 0 or positive as installed is older, equal or
// newer; sets the flag pair from it.
void CompareInto(const std::string& installed, const std::string& latest, int* differs,
                 int* newer) {
  const int r = update::CompareVersion(installed.c_str(), latest.c_str());
  *differs = r != 0 ? 1 : 0;
  *newer = r > 0 ? 1 : 0;
}

}  // namespace

CInfDispDlg::CInfDispDlg(CMainDlg* pMainDlg, int templateId)
    : CZfxDialog(templateId, pMainDlg != nullptr ? pMainDlg->Window() : nullptr,
                 &ModuleResources()),
      m_pMainDlg(pMainDlg) {
  ResetSizControl();
  if (pMainDlg != nullptr) {
    m_server.m_ws = pMainDlg->State().m_ws;
    m_nWaitingThresholdMs = pMainDlg->WaitingThreshold();
  }
  // m_base keeps the address of a member of this same object, so a fetch sees the settings that
  // OnInitDialog fills in later.
  m_base.m_pServer = &m_server;
}

CInfDispDlg::~CInfDispDlg() = default;

int CInfDispDlg::OnInitDialog() {
  CZfxDialog::OnInitDialog();
  m_pMessageBox = std::make_unique<host_qt::QtMessageBox>(kModuleTitle, Window());
  // Unreadable settings leave the server unnamed: the fetch then fails without any traffic.
  if (platform::Result<host::ModuleSettings> s = host::ReadModuleSettings(m_server.m_ws))
    m_server.m_settings = std::move(*s);
  ResetStatus();
  FetchCatalogue();
  if (m_pMainDlg != nullptr)
    m_strCfgUpdateInstalled = update::GetInstalledVersions(m_pMainDlg->State());
  // A refresh asked for by the worker ran while the installed text was still empty from
  // ResetStatus, so the rows are filled again now that it is known.
  RefreshStatus();
  SetTimer(kRefreshTimer, kRefreshPeriodMs);
  return 1;
}

void CInfDispDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  CZfxDialog::OnDestroy();
}

void CInfDispDlg::ResetStatus() {
  m_strCfgUpdateInstalled.clear();
  // While no catalogue is read, the refresh methods skip the comparisons and the flags stay 0, so
  // a failed fetch raises no mismatch.
  m_base.m_bGnssInfoRead = false;
  m_bCfgDiffers = m_bRxDiffers = m_bAntDiffers = 0;
  m_bCfgNewer = m_bRxNewer = m_bAntNewer = 0;
}

void CInfDispDlg::FetchCatalogue() {
  FetchInto(m_base, [this] { RefreshStatus(); });
}

// Returns only when the worker has ended, although events are handled meanwhile. The counters and
// the result are reset first, so that nothing of an earlier fetch is shown or reported.
void CInfDispDlg::FetchInto(update::CatalogueMembers& members, std::function<void()> refresh) {
  members.m_nContentLength = 0;
  members.m_nReceived = 0;
  platform::Result<std::string> path = update::CatalogueFilePath(m_server.m_ws);
  members.m_strGnssInfoPath = path ? *path : std::string();
  members.m_fetchResult = update::TransferResult();
  // The worker asks for the status refresh at its end; it runs here, where the controls and
  // the main window's tables live, while the worker waits.
  members.m_fnRefreshStatus = [refresh = std::move(refresh)] { host_qt::RunOnUiThread(refresh); };
  m_bFetching = true;
  update::CWorkerThread thread;
  if (StartWaking(thread, [&members] { return update::GnssInfoThreadProc(members); })) {
    WaitForWorkers([&thread] { return thread.IsRunning(); }, true, nullptr);
  } else {
    members.m_fetchResult =
        update::TransferFail(update::TransferCode::Network, "no worker thread could be started");
  }
  // The thread works on members by reference, so it is joined before the result is read and the
  // file removed.
  thread.Wait();
  m_bFetching = false;
  TellFileError(members.m_fetchResult);
  if (!members.m_strGnssInfoPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(members.m_strGnssInfoPath, ec);
  }
}

// Pumps events until running() turns false. The window appears only once the sleeper has ended, so
// with a threshold of 500 ms a job of 300 ms shows none. progress is first called on a later poll
// than the one that created the window.
void CInfDispDlg::WaitForWorkers(const std::function<bool()>& running, bool waitingForm,
                                 const std::function<void(CLPrgDispDlg&)>& progress) {
  std::unique_ptr<CLPrgDispDlg> window;
  {
    const CSleeper sleeper(m_nWaitingThresholdMs);
    host_qt::PumpUntil(
        [&] {
          // Asked before the sleeper, so a finished job ends the wait without sitting out the
          // threshold.
          if (!running()) return true;
          if (sleeper.IsRunning()) return false;
          if (window == nullptr) {
            window = std::make_unique<CLPrgDispDlg>(Window());
            window->CreateModeless(kModuleTitle);
            if (waitingForm) {
              window->ShowWaitingForm();
            } else {
              window->ShowWindow(host_qt::SW_SHOW);
            }
            ++m_nWindowsShown;
          } else if (progress) {
            progress(*window);
          }
          return false;
        },
        kWaitTickMs);
  }
  if (window != nullptr) {
    window->ShowWindow(host_qt::SW_HIDE);
    window->DestroyWindow();
  }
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
  // strnlen stops at the end of the array, so a version that fills it without a terminator is
  // still read within bounds.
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
  if (m_pMainDlg == nullptr) return;
  const update::GnssInfo& info = m_base.m_gnssInfo;
  if (m_base.m_bGnssInfoRead) {
    CompareInto(m_strCfgUpdateInstalled, info.cfgUpdate.version, &m_bCfgDiffers, &m_bCfgNewer);
    // With no receiver version installed its flags stay 0 and its absence is no mismatch; the
    // antenna slot is compared even when empty.
    if (!SlotVersion(model::kSlotReceiverIni).empty())
      CompareInto(SlotVersion(model::kSlotReceiverIni), info.receiverVersion, &m_bRxDiffers,
                  &m_bRxNewer);
    CompareInto(SlotVersion(model::kSlotVendorAntennaIni), info.antennaVersion, &m_bAntDiffers,
                &m_bAntNewer);
  }
  SetDlgItemText(kStatusLine, IsPartialMismatch() != 0 ? kMsgPartialMismatch : "");

  const std::string data = SlotVersion(model::kSlotAntennaData);
  const std::string custom = SlotVersion(model::kSlotCustomAntennaIni);
  // The older of the two is shown, and data when they are equal: 6.30 in data against 6.28 in
  // custom shows 6.28.
  const std::string shown =
      update::CompareVersion(data.c_str(), custom.c_str()) > 0 ? custom : data;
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

// The timer's shorter form of RefreshStatus: it reads the installed versions anew, compares them
// with the catalogue already in memory and leaves the antenna.ini, JSIM and update rows alone.
// Each flag pair is zeroed before its comparison, so a skipped one keeps no old result.
void CInfDispDlg::RefreshInstalled() {
  m_strCfgUpdateInstalled.clear();
  if (m_pMainDlg != nullptr)
    m_strCfgUpdateInstalled = update::GetInstalledVersions(m_pMainDlg->State());
  SetDlgItemText(kCfgInstalled, Utf8(m_strCfgUpdateInstalled));
  if (m_pMainDlg == nullptr) return;
  const update::GnssInfo& info = m_base.m_gnssInfo;
  m_bCfgDiffers = m_bCfgNewer = 0;
  if (m_base.m_bGnssInfoRead)
    CompareInto(m_strCfgUpdateInstalled, info.cfgUpdate.version, &m_bCfgDiffers, &m_bCfgNewer);
  m_bRxDiffers = m_bRxNewer = 0;
  if (m_base.m_bGnssInfoRead && !SlotVersion(model::kSlotReceiverIni).empty())
    CompareInto(SlotVersion(model::kSlotReceiverIni), info.receiverVersion, &m_bRxDiffers,
                &m_bRxNewer);
  m_bAntDiffers = m_bAntNewer = 0;
  if (m_base.m_bGnssInfoRead)
    CompareInto(SlotVersion(model::kSlotVendorAntennaIni), info.antennaVersion, &m_bAntDiffers,
                &m_bAntNewer);
  SetDlgItemText(kStatusLine, IsPartialMismatch() != 0 ? kMsgPartialMismatch : "");
  ApplyColors();
}

int CInfDispDlg::IsPartialMismatch() const {
  if (m_bCfgDiffers != 0) return 0;
  return ((m_bAntDiffers != 0 && m_bAntNewer == 0) || (m_bRxDiffers != 0 && m_bRxNewer == 0)) ? 1
                                                                                              : 0;
}

void CInfDispDlg::OnTimer(unsigned id) {
  if (id != kRefreshTimer) {
    CZfxDialog::OnTimer(id);
    return;
  }
  // A fetch thread is writing a catalogue: its members are read once it has ended.
  if (m_bFetching || m_bUpdating) return;
  RefreshInstalled();
}

// The control gets the window's own background colour along with the text colour, so that the text
// does not stand in a box of another shade; without a window the background is white.
void CInfDispDlg::SetTextColor(int id, unsigned color) {
  const QColor back =
      Window() != nullptr ? Window()->palette().color(QPalette::Window) : QColor(Qt::white);
  SetDlgItemColors(
      id, color,
      host_qt::ColorRef(static_cast<unsigned>(back.red()), static_cast<unsigned>(back.green()),
                        static_cast<unsigned>(back.blue())));
}

void CInfDispDlg::ApplyColors() { SetTextColor(kStatusLine, host_qt::ColorRef(255, 0, 0)); }

}  // namespace shell
