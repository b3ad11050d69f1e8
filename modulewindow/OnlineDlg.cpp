/*
 * Shows the installed data beside the versions in an online catalogue, and downloads and applies
 * what the user agrees to. Opening the dialog fetches the catalogue into m_online; comparing it
 * with the installed state fills m_bDiffers and m_bNewer, whose indexes 0 to 6 name the compared
 * items. Those flags drive the colours, the choice of question before a download and the warning
 * on closing, so they are renewed before they are acted on. Downloads run on a worker that reports
 * through m_progress, while the antenna tables are changed only after the transfers have ended.
 * The handlers disable the window while they work, so each exit after that point has to enable it
 * again.
 */
#include "modulewindow/OnlineDlg.h"

#include <QDialog>
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "host_qt/QtFileDialog.h"
#include "model/AntennaStore.h"
#include "modulewindow/AutoUpdate.h"
#include "modulewindow/DataUpdateFlow.h"
#include "modulewindow/MainDlg.h"
#include "modulewindow/ProgressDlg.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "update/CompareVersion.h"

namespace modulewindow {

namespace {

constexpr char kMsgNoCatalogue[] = "オンライン更新情報が取得できませんでした。";
constexpr char kMsgAskDownload[] =
    "「Korvane GPS Configuration Update」をダウンロードします。\nよろしいですか？";
constexpr char kMsgAskDownloadNewer[] =
    "より新しいバージョンの「Korvane GPS Configuration Update」が\n既にインストールされています。\n"
    "ダウンロードしてよろしいですか？";
constexpr char kMsgCfgNotDownloaded[] =
    "「Korvane GPS Configuration Update」が\nダウンロードできませんでした。";
constexpr char kMsgCfgDownloaded[] =
    "ダウンロードが完了しました。\n「Korvane GPS Configuration Update」を実行して下さい。";
// Starts with a line break because OnOK puts the list of outstanding items directly in front of
// it.
constexpr char kMsgCloseQuestion[] =
    "\nの更新が必要です。 オンライン更新を終了してよろしいですか？";
constexpr char kDownloading[] = "ダウンロード中 ";

constexpr unsigned kRed = host_qt::ColorRef(255, 0, 0);
constexpr unsigned kBlack = host_qt::ColorRef(0, 0, 0);

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

}  // namespace

// The folder opener is held as a function object; OnDownload skips that step when it is empty.
COnlineDlg::COnlineDlg(CMainDlg* pMainDlg)
    : CInfDispDlg(pMainDlg, kOnlineDialog), m_fnOpenFolder(platform::SpawnDetached) {}

COnlineDlg::~COnlineDlg() = default;

int COnlineDlg::OnInitDialog() {
  CInfDispDlg::OnInitDialog();
  m_online.bRead = false;
  std::fill(std::begin(m_bDiffers), std::end(m_bDiffers), 0);
  std::fill(std::begin(m_bNewer), std::end(m_bNewer), 0);
  FetchCatalogue();
  // Without a catalogue there is nothing to compare, so the dialog closes itself. It goes through
  // OnOK, so the closing question still applies if the list of outstanding items is not empty.
  if (!m_online.bRead) {
    Message(kMsgNoCatalogue, host::MB_OK | host::MB_ICONSTOP);
    OnOK();
  }
  return 1;
}

bool COnlineDlg::OnCommand(int id) {
  switch (id) {
    case kDownloadButton:
      OnDownload();
      return true;
    case kUpdateButton:
      OnUpdate();
      return true;
    case kAutoUpdateButton:
      OnAutoUpdate();
      return true;
    default:
      return CInfDispDlg::OnCommand(id);
  }
}

void COnlineDlg::OnAutoUpdate() {
  if (m_pMainDlg == nullptr) return;
  // The stand-in answers from the flags this dialog shows, as they stand at each of its calls.
  host::SettingsAntennaUpdateLibrary library(m_pMainDlg->State().ws, [this] {
    // Sorts the seven items into the three groups the library asks about. If item 4 alone is
    // older, bProductFiles is true and the other two stay false.
    host::OutdatedData outdated;
    outdated.bProduct = IsOlder(0);
    outdated.bProductFiles = IsOlder(4) || IsOlder(5);
    outdated.bData = IsOlder(1) || IsOlder(2) || IsOlder(3) || IsOlder(6);
    return outdated;
  });
  SetEnabled(false);
  (void)RunAutoUpdate(m_pMainDlg->State(), library, this, *m_pMessageBox, [this] {
    // The base refresh is called by name because this class's RefreshStatus does not call it; that
    // one renews the flags, the latest versions and the colours.
    CInfDispDlg::RefreshStatus();
    RefreshStatus();
  });
  SetEnabled(true);
}

// The columns are refreshed even after a failed fetch, so that they show "-" in place of versions,
// and the file error is told after that.
void COnlineDlg::FetchCatalogue() {
  m_online = FetchCatalogueFile();
  RefreshStatus();
  TellFileError(m_online.transfer);
}

std::string COnlineDlg::Latest(const std::string& cp932) const {
  return m_online.bRead ? Utf8(cp932) : std::string("-");
}

// Compares everything but copies only the listed items, so a partial refresh leaves the other
// flags as they were. Each entry must be a valid index of both flag arrays. Without a main window
// the flags come from an empty comparison.
void COnlineDlg::TakeItems(std::initializer_list<int> items) {
  const update::ComparedItems compared =
      m_pMainDlg != nullptr ? update::CompareItems(m_strCfgUpdateInstalled, m_pMainDlg->State(),
                                                   m_online.info, m_online.bRead)
                            : update::ComparedItems{};
  const update::ItemFlags flags = update::FlagsOf(compared);
  for (const int i : items) {
    m_bDiffers[i] = flags.differs[i];
    m_bNewer[i] = flags.newer[i];
  }
}

// The flags are renewed before the texts and colours, since ApplyColors reads them.
void COnlineDlg::RefreshStatus() {
  std::fill(std::begin(m_bDiffers), std::end(m_bDiffers), 0);
  std::fill(std::begin(m_bNewer), std::end(m_bNewer), 0);
  const update::GnssInfo& info = m_online.info;
  TakeItems({0, 1, 2, 3, 4, 5, 6});
  SetDlgItemText(kCfgLatest, Latest(info.cfgUpdate.version));
  SetDlgItemText(kAntIniLatest, Latest(info.antennaVersion));
  SetDlgItemText(kStatusLine, IsOnlinePartialMismatch() ? kMsgPartialMismatch : "");
  SetDlgItemText(kJsimLatest, Latest(info.jsimAnt.version));
  SetDlgItemText(kUpdLatest, Latest(info.antUpdate.version));
  ApplyColors();
}

// Renews only items 0, 4 and 5; the data items 1, 2, 3 and 6 keep the result of the last
// RefreshStatus. OnDownload and OnUpdate call this first, so that their questions rest on what is
// installed at that moment.
void COnlineDlg::RefreshInstalled() {
  CInfDispDlg::RefreshInstalled();
  // The timer runs while this dialog's own fetch is under way: its catalogue is read after.
  if (m_bFetching) return;
  TakeItems({0, 4, 5});
  SetDlgItemText(kCfgLatest, Latest(m_online.info.cfgUpdate.version));
  SetDlgItemText(kStatusLine, IsOnlinePartialMismatch() ? kMsgPartialMismatch : "");
  ApplyColors();
}

void COnlineDlg::ApplyColors() {
  CInfDispDlg::ApplyColors();
  // The conditional binds looser than the || operators, so any one of the three tests gives red.
  // With m_bDiffers[0] at 0 and item 4 older, the version is still red.
  SetTextColor(kCfgLatest, m_bDiffers[0] != 0 || IsOlder(5) || IsOlder(4) ? kRed : kBlack);
  SetTextColor(kAntIniLatest, m_bDiffers[1] != 0 || m_bDiffers[6] != 0 ? kRed : kBlack);
  SetTextColor(kJsimLatest, m_bDiffers[2] != 0 ? kRed : kBlack);
  SetTextColor(kUpdLatest, m_bDiffers[3] != 0 ? kRed : kBlack);
  SetTextColor(kStatusLine, kRed);
}

// Gives one item per line with no trailing line break; an empty string means that nothing is
// outstanding, and OnOK then closes without asking.
std::string COnlineDlg::OutstandingList() const {
  std::string list;
  const auto add = [&list](const std::string& item) {
    list = list.empty() ? item : list + "\n" + item;
  };
  if (IsConfigurationOutstanding()) add("「Korvane GPS Configuration Update」");
  if (IsAntennaDataOutstanding()) add("「antenna.ini」");
  if (IsOlder(2)) {
    // The name held in the slot is added in brackets only when there is one, which avoids an empty
    // pair.
    const std::string name = SlotName(model::kSlotJsim);
    add(name.empty() ? std::string("「位相特性データ」")
                     : "「位相特性データ(" + Utf8(name) + ")」");
  }
  if (IsOlder(3)) add("「アンテナ更新データ(UPDATE.INI)」");
  return list;
}

void COnlineDlg::OnOK() {
  const std::string list = OutstandingList();
  // Any answer other than yes keeps the dialog open, and the second button, no, is preselected.
  if (!list.empty() && Message(list + kMsgCloseQuestion, host::MB_YESNO | host::MB_ICONSTOP |
                                                             host::MB_DEFBUTTON2) != host::IDYES)
    return;
  CInfDispDlg::OnOK();
}

// A dialog without a window counts as disabled.
bool COnlineDlg::IsEnabled() const { return Window() != nullptr && Window()->isEnabled(); }

void COnlineDlg::SetEnabled(bool bOn) {
  if (Window() != nullptr) Window()->setEnabled(bOn);
}

template <class T>
T COnlineDlg::RunDownloads(std::function<T()> work,
                           const std::function<std::string()>& fileNameNow) {
  std::string shownName;
  // The polling function holds references to locals of this call; they stay valid because
  // RunWorker hands back the finished result and so returns only after the work.
  return RunWorker<T>(std::move(work), false, [&](CLPrgDispDlg& window) {
    const std::string name = fileNameNow();
    // A new phase starts when the polled name changes. An empty name, which OnUpdate reports once
    // both transfers are over, leaves the last phase on show.
    if (!name.empty() && update::CompareVersion(name.c_str(), shownName.c_str()) != 0) {
      shownName = name;
      window.BeginPhase(static_cast<int>(m_progress.contentLength.load()),
                        kDownloading + Utf8(name));
    }
    const auto total = m_progress.contentLength.load();
    const auto received = m_progress.received.load();
    // A total of 0 gives no usable range, and a count above the total no sensible position; both
    // show as 0 of 1. With 50 of 200 bytes received the bar stands at a quarter, with 500 of 200
    // at the start.
    if (total == 0 || received > total)
      window.SetPosOf(0, 1);
    else
      window.SetPosOf(static_cast<int>(received), static_cast<int>(total));
  });
}

void COnlineDlg::OnDownload() {
  RefreshInstalled();
  // The second question is for a difference that is not an outstanding update: with m_bDiffers[0]
  // at 1 and IsConfigurationOutstanding() false, bAllMatch is false and the user is warned, with
  // cancel preselected.
  const bool bAllMatch = m_bDiffers[0] == 0 && m_bDiffers[5] == 0 && m_bDiffers[4] == 0;
  const int answer = IsConfigurationOutstanding() || bAllMatch
                         ? Message(kMsgAskDownload, host::MB_OKCANCEL | host::MB_ICONQUESTION)
                         : Message(kMsgAskDownloadNewer,
                                   host::MB_OKCANCEL | host::MB_ICONQUESTION | host::MB_DEFBUTTON2);
  if (answer != host::IDOK) return;

  // Cleared first, so that a cancelled file choice leaves no path from an earlier download.
  m_strCfgUpdatePath.clear();
  SetEnabled(false);
  host::FileDialogSettings save;
  save.initialFile = Utf8(m_online.info.cfgUpdate.fileName.substr(0, 259));
  save.filter = "すべてのﾌｧｲﾙ(*.*)|*.*||";
  save.flags = host::OFN_HIDEREADONLY | host::OFN_OVERWRITEPROMPT | host::OFN_PATHMUSTEXIST |
               host::OFN_EXPLORER;
  const std::optional<std::string> chosen = host_qt::ChooseSaveFileQt(save, Window());
  if (!chosen) {
    SetEnabled(true);
    return;
  }
  m_strCfgUpdatePath = *chosen;
  const std::string name = m_online.info.cfgUpdate.fileName;
  // The worker gets its own copies of the server, address and path; only the progress counters are
  // shared, through a pointer.
  const update::TransferResult downloaded = RunDownloads<update::TransferResult>(
      [server = m_server, url = m_online.info.cfgUpdate.url, path = m_strCfgUpdatePath,
       progress = &m_progress] { return update::DownloadFromServer(server, url, path, progress); },
      [name] { return name; });
  TellFileError(downloaded);
  if (!downloaded) {
    Message(kMsgCfgNotDownloaded, host::MB_OK | host::MB_ICONSTOP);
    SetEnabled(true);
    return;
  }
  Message(kMsgCfgDownloaded, host::MB_OK | host::MB_ICONINFORMATION);
  SetEnabled(true);
  // The desktop's file manager shows the folder that holds the installer; the user runs it.
  // The path travels as one argument: no shell ever reads it.
  const std::string folder = std::filesystem::path(m_strCfgUpdatePath).parent_path().string();
  // A path without a folder part has an empty parent, so the current folder is opened instead.
  if (m_fnOpenFolder)
    (void)m_fnOpenFolder({"xdg-open", folder.empty() ? std::string(".") : folder});
}

void COnlineDlg::OnUpdate() {
  RefreshInstalled();
  if (m_pMainDlg == nullptr) return;
  // Plain means that neither data file is newer here than in the catalogue, and that antenna.ini
  // is either outstanding or without a difference.
  const bool bPlain = m_bNewer[2] == 0 && m_bNewer[3] == 0 &&
                      (IsAntennaDataOutstanding() || (m_bDiffers[1] == 0 && m_bDiffers[6] == 0));
  // An outstanding configuration update outranks the rest. Otherwise, m_bNewer[2] at 1 makes
  // bPlain false and selects the question about newer installed data.
  const update::DataUpdateGate gate = IsConfigurationOutstanding()
                                          ? update::DataUpdateGate::kConfigurationFirst
                                      : bPlain ? update::DataUpdateGate::kAsk
                                               : update::DataUpdateGate::kAskNewerInstalled;
  if (!AskDataUpdate(gate, *m_pMessageBox)) return;

  SetEnabled(false);
  // Only the last name component of each catalogue name counts; a name that leaves none, or
  // two that name the same file, are refused before anything is fetched.
  const auto prepared = update::PrepareDataDownloads(
      m_online.info, host::ZeltoIni(m_server.ws).GetZeltoTempRootPath());
  if (!prepared) {
    TellDownloadFailed(prepared.code(), *m_pMessageBox);
    SetEnabled(true);
    return;
  }
  const update::DataDownloads& files = *prepared;
  const update::GnssInfo& info = m_online.info;

  // The two downloads share one pair of counters, so they run one after the other; the
  // antenna update file only once the phase-characteristic file is here. Which one runs: 1 or
  // 2, 0 when both are over.
  std::atomic<int> running{1};
  struct Downloaded {
    update::TransferResult jsim;
    update::TransferResult antUpdate;
  };
  const Downloaded downloaded = RunDownloads<Downloaded>(
      [server = m_server, jsimUrl = info.jsimAnt.url, antUrl = info.antUpdate.url, files,
       progress = &m_progress, &running] {
        Downloaded d;
        d.jsim = update::DownloadFromServer(server, jsimUrl, files.strJsimPath, progress);
        // When the first transfer fails, antUpdate keeps its default value and the check below
        // receives both results.
        if (d.jsim) {
          running = 2;
          d.antUpdate =
              update::DownloadFromServer(server, antUrl, files.strAntUpdatePath, progress);
        }
        running = 0;
        return d;
      },
      [&running, &info] {
        if (running == 1) return info.jsimAnt.fileName;
        if (running == 2) return info.antUpdate.fileName;
        return std::string();
      });
  // One of the two at most has a file error.
  TellFileError(downloaded.jsim);
  TellFileError(downloaded.antUpdate);

  if (const auto checked = update::CheckDataDownloads(downloaded.jsim, downloaded.antUpdate);
      !checked) {
    // The antenna tables have not been touched yet, so a failed download leaves them as they were.
    TellDownloadFailed(checked.code(), *m_pMessageBox);
    SetEnabled(true);
    return;
  }
  // Raised only around the steps that change the tables, and lowered before the window takes input
  // again.
  m_bUpdating = true;
  ApplyDownloadedData(files);
  m_bUpdating = false;
  SetEnabled(true);
}

// The data update's steps on the user-interface thread once both files are downloaded, as the
// command line runs them: restore, the two silent imports, the guarded silent export and its
// message. The status columns are refreshed before the finished message, and after a stop,
// since a step that stops has read the tables anew from the store.
void COnlineDlg::ApplyDownloadedData(const update::DataDownloads& files) {
  const auto refresh = [this] {
    CInfDispDlg::RefreshStatus();
    RefreshStatus();
  };
  // Needs a main window, which OnUpdate has checked before downloading. The main window's list is
  // not refilled here; its UpdateDialogEnded does that after this dialog closes, if the antenna
  // table has changed.
  const platform::Result<update::DataUpdateDone, update::DataUpdateStop> r = ApplyDataUpdateAndTell(
      m_pMainDlg->State(), m_online.info, files, *m_pMessageBox, m_pMainDlg->Progress(), refresh);
  if (!r && r.code().step != update::DataUpdateStep::kExport) refresh();
}

}  // namespace modulewindow
