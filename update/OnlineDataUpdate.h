// The online data update without its window: the phase-characteristic file and the antenna
// update file that the catalogue names are downloaded into the suite's temporary folder, the
// antenna data are reset to the data as installed, both files are imported silently and the
// antennas exported silently into the office software's custom folder. The online update
// dialog runs the downloads on its worker threads between PrepareDataDownloads and
// CheckDataDownloads; the command line runs the same steps in a row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "platform/Result.h"
#include "update/ComparedItems.h"
#include "update/UpdateWorkers.h"

namespace update {

// The steps of the update, in their order; a failure names the one it stopped at.
enum class DataUpdateStep {
  kCatalogue,          // fetching and reading the catalogue, comparing the versions
  kJsimDownload,       // downloading the phase-characteristic file
  kAntUpdateDownload,  // downloading the antenna update file
  kRestore,            // resetting the antenna data to the data as installed
  kImportUpdate,       // importing the antenna update file
  kImportJsim,         // importing the phase-characteristic file
  kExport,             // exporting into the custom folder
};

// The step's name for the command line ("download of the phase-characteristic data", ...).
const char* DataUpdateStepName(DataUpdateStep step);

// Told as each step of ApplyDataUpdate begins (the command line prints it; a test may act on
// the workspace at that moment).
class IDataUpdateSteps {
 public:
  virtual ~IDataUpdateSteps() = default;
  virtual void OnStep(DataUpdateStep step) = 0;
};

// The messages (UTF-8).
inline constexpr const char* kConfigurationFirstMessage =
    "「Korvane GPS Configuration Update」を先に行って下さい。";
inline constexpr const char* kDataUpdateQuestion =
    "「位相特性データ」「アンテナ更新データ」を更新します。\nよろしいですか？";
inline constexpr const char* kNewerDataQuestion =
    "より新しいバージョンのデータが\n既にインストールされています。\n更新してよろしいですか？";
inline constexpr const char* kJsimNotDownloaded =
    "「位相特性データ」がダウンロードできませんでした。";
inline constexpr const char* kAntUpdateNotDownloaded =
    "「アンテナ更新データ」がダウンロードできませんでした。";
inline constexpr const char* kReadingAbandoned = "データ読込を中止しました。";
inline constexpr const char* kDataUpdateFinished =
    "「位相特性データ」「アンテナ更新データ」の\n更新が完了しました。";

// What the comparison of the catalogue with the installed versions allows.
enum class DataUpdateGate {
  kConfigurationFirst,  // the configuration product, its receiver.ini or antenna.ini is older
  kAsk,                 // the plain question
  kAskNewerInstalled,   // newer data are installed: the question with Cancel as the default
};
DataUpdateGate GateOf(const ComparedItems& items);

// Shows the message or question of the gate (the information icon for kConfigurationFirst).
// True when the update is to go on: an OK to the question.
bool AskDataUpdate(DataUpdateGate gate, host::IMessageBox& box);

// Forms m_strJsimPath and m_strAntUpdatePath in folder (the suite's temporary folder, created
// when missing) from the catalogue's file names, of which only the last name component is
// used, so that no download lands outside folder. Fails, naming the download it refuses and
// sending nothing, when a name gives no file name (empty, ".", "..", a folder), when both
// downloads would have one name (the antenna update file would replace the phase-
// characteristic file before its import; compared without regard to ASCII letter case) or when
// folder cannot be created. The refused download's failure message is shown through box.
platform::Result<void, DataUpdateStep> PrepareDataDownloads(OnlineMembers& dlg,
                                                            const std::string& folder,
                                                            host::IMessageBox& box);

// After both download threads have ended: the first failed download's message through box and
// its step as the failure (its message the transfer's); a success when both are complete.
platform::Result<void, DataUpdateStep> CheckDataDownloads(const OnlineMembers& dlg,
                                                          host::IMessageBox& box);

struct DataUpdateDone {
  std::string strWarnings;            // warnings of the steps, "; " between them; empty when none
  std::vector<std::string> warnings;  // the same one by one (one per antenna or file of the export)
  // The versions installed, read back from slots 3 and 4 after the imports (UTF-8): the
  // files' own, which a warning says when they are not the catalogue's.
  std::string strJsimVersion;
  std::string strAntUpdateVersion;
};

// The steps after the downloads: both downloads read and checked as their imports check them
// (CheckJsimFile, CheckUpdateIni), RestoreStore, the silent import of what was read of the
// antenna update file at dlg.m_strAntUpdatePath and of the phase-characteristic file at
// dlg.m_strJsimPath, the silent export (refused with the not-installed messages when
// m_bVendorPresent is not 1), the removal of the two downloads, and the message of the
// export's result; fnRefreshStatus (may be empty) runs before the finished message. Succeeds
// only when the export finished, with the warnings of every step (a file whose own version is
// not the catalogue's among them) and the versions installed.
// A download that cannot be read or that its import would refuse stops before anything
// changes, as a failure of its download step, with the reading-abandoned message naming the
// file, the line and the reason. A restore or an import whose save fails stops there: the stop
// message names the store, the tables are read anew from it, and neither the export nor the
// finished message follow. Every stop after the reset (an export that does not finish too)
// says in its message and its box what the update had already done (the reset, the imports
// that were saved) and that a rerun recovers. The downloads stay in their folder after a stop
// before the export. The failure's message says in English what failed and why.
platform::Result<DataUpdateDone, DataUpdateStep> ApplyDataUpdate(
    model::AntCorrState& s, const OnlineMembers& dlg, host::IMessageBox& box,
    host::IProgress& progress, IDataUpdateSteps* steps = nullptr,
    const std::function<void()>& fnRefreshStatus = {});

}  // namespace update
