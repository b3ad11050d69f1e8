/*
 * Brings the antenna data up to date from two downloaded files and exports the result. The
 * compared versions first pick a gate, which decides whether the user may go on. The download
 * paths are formed before the transfers and the transfer results checked after them; the last
 * stage then restores the store, runs both imports and exports. The stages share the dialog's
 * members, which carry the paths and results, and the antenna state, whose tables and dirty flags
 * the last stage works on. A failure returns the step it happened in with a reason text, separate
 * from what a box tells the user.
 */
#include "update/OnlineDataUpdate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "export/ExportCommand.h"
#include "import/ImportState.h"
#include "import/JsimImport.h"
#include "import/UpdateIniImport.h"
#include "model/AntennaStore.h"
#include "platform/Cp932.h"

namespace update {

namespace {

using StepResult = platform::Result<void, DataUpdateStep>;
using ApplyResult = platform::Result<DataUpdateDone, DataUpdateStep>;

constexpr const char* kNotInstalledExport =
    "ＱＦＳ/ＱＤＳがインストールされていません。\nエクスポートを中止します。";
constexpr const char* kNotInstalledStopped =
    "ＱＦＳ/ＱＤＳがインストールされていません。\n処理を中断しました。";
constexpr const char* kNoDataToExport = "エクスポートするデータが存在しません。";
constexpr const char* kExportInterrupted =
    "データ出力が中断されました。\n再度、位相特性情報を出力してください。";
// Ends in an open bracket: the custom folder and the closing bracket are appended when the box is
// shown.
constexpr const char* kExportFailed =
    "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[";
constexpr const char* kNotSavedStop =
    "「位相特性データ」「アンテナ更新データ」の更新を中止しました。\nアンテナデータを保存できませ"
    "んでした。\n\n[";

// Folds only A to Z, so the result does not depend on the locale: "A.INI" equals "a.ini", while
// any other byte must match exactly.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name a download takes, for messages.
std::string Shown(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// Keeps each warning twice: joined in strWarnings as one line ("a", then "a; b") and as its own
// entry in warnings, from which the finished box builds its details. Empty text is dropped, so
// callers can pass an optional note unchecked.
void AddWarning(DataUpdateDone& done, const std::string& warning) {
  if (warning.empty()) return;
  done.strWarnings += (done.strWarnings.empty() ? "" : "; ") + warning;
  done.warnings.push_back(warning);
}

// A save of the restore or of an import failed: the stop message naming the store, the tables
// read anew from what the store holds, and the failure of step.
ApplyResult StopNotSaved(model::AntCorrState& s, host::IMessageBox& box, DataUpdateStep step,
                         const std::string& why) {
  const std::string store = model::WorkingStorePath(s.m_ws);
  std::string message = std::string(DataUpdateStepName(step)) +
                        ": the antenna data could not be "
                        "saved in " +
                        store + " (" + why + "); nothing was exported";
  // The tables in memory may hold changes that the store did not take, so they are reloaded. If
  // that fails too, m_dwDirty keeps its value and the second reason joins the message.
  const platform::Result<model::StoreLoad> reload = model::ReloadStore(s);
  if (reload) {
    // The tables are what the store holds again: nothing of them is left unsaved.
    s.m_dwDirty = 0;
  } else {
    message += "; reading the store again failed too: " + reload.message();
  }
  box.Show(kNotSavedStop + store + "]", host::MB_OK | host::MB_ICONSTOP);
  return platform::Fail(step, std::move(message));
}

// Leaves the tables and m_dwDirty alone; it only shows the box and builds the failure.
ApplyResult StopUnreadable(host::IMessageBox& box, DataUpdateStep step, const std::string& why) {
  box.Show(kReadingAbandoned, host::MB_OK | host::MB_ICONEXCLAMATION);
  return platform::Fail(
      step, std::string(DataUpdateStepName(step)) + ": " + why + "; nothing was exported");
}

// An import's failure: unreadable, or not saved (when the store did not take the tables).
std::optional<ApplyResult> StopOnImportFailure(model::AntCorrState& s, host::IMessageBox& box,
                                               DataUpdateStep step,
                                               const importpcv::ImportResult& r,
                                               DataUpdateDone& warnings) {
  // An empty optional tells the caller to go on with the next step; a filled one holds the result
  // it must return at once.
  if (r) return std::nullopt;
  // Tested before m_dwDirty: an unreadable file may leave nothing unsaved either, and would then
  // pass for a mere warning.
  if (r.error().code.where == importpcv::ImportError::kUnreadable) {
    return StopUnreadable(box, step, r.message());
  }
  // Nothing left unsaved: the store took the data, only the version file after it failed.
  if (s.m_dwDirty == 0) {
    AddWarning(warnings, r.message());
    return std::nullopt;
  }
  return StopNotSaved(s, box, step, r.message());
}

}  // namespace

const char* DataUpdateStepName(DataUpdateStep step) {
  switch (step) {
    case DataUpdateStep::kCatalogue:
      return "catalogue";
    case DataUpdateStep::kJsimDownload:
      return "download of the phase-characteristic data";
    case DataUpdateStep::kAntUpdateDownload:
      return "download of the antenna update data";
    case DataUpdateStep::kRestore:
      return "restore";
    case DataUpdateStep::kImportUpdate:
      return "import of the antenna update data";
    case DataUpdateStep::kImportJsim:
      return "import of the phase-characteristic data";
    case DataUpdateStep::kExport:
      return "export";
  }
  // Reached only for a value outside the enumerators. Without a default label, compilers can warn
  // when a new step has no name here.
  return "";
}

// The order of the tests matters: an older item 0, 4 or 5 wins over whatever the other items say.
DataUpdateGate GateOf(const ComparedItems& items) {
  if (IsOlder(items[0]) || IsOlder(items[5]) || IsOlder(items[4])) {
    return DataUpdateGate::kConfigurationFirst;
  }
  const bool antennaOutstanding = IsOlder(items[1]) || IsOlder(items[6]);
  // Needed beside antennaOutstanding because an item can differ without being older. If item 1
  // differs but is not older and item 6 is equal, both flags are false and the gate is
  // kAskNewerInstalled. If item 1 is older, the plain question is asked as long as items 2 and 3
  // are not newer.
  const bool antennaMatch = !items[1].m_bDiffers && !items[6].m_bDiffers;
  if (!items[2].m_bNewer && !items[3].m_bNewer && (antennaOutstanding || antennaMatch)) {
    return DataUpdateGate::kAsk;
  }
  return DataUpdateGate::kAskNewerInstalled;
}

// True only when the user answers OK to a question; the configuration-first gate just informs and
// ends the update.
bool AskDataUpdate(DataUpdateGate gate, host::IMessageBox& box) {
  switch (gate) {
    case DataUpdateGate::kConfigurationFirst:
      box.Show(kConfigurationFirstMessage, host::MB_OK | host::MB_ICONINFORMATION);
      return false;
    case DataUpdateGate::kAsk:
      return box.Show(kDataUpdateQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION) == host::IDOK;
    case DataUpdateGate::kAskNewerInstalled:
      // The second button, Cancel, is the default here, so a hasty Enter does not start the update
      // over newer data.
      return box.Show(kNewerDataQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION |
                                              host::MB_DEFBUTTON2) == host::IDOK;
  }
  return false;
}

StepResult PrepareDataDownloads(OnlineMembers& dlg, const std::string& folder,
                                host::IMessageBox& box) {
  // Cleared first and set again only after the last check, so a refusal leaves no paths from an
  // earlier run behind.
  dlg.m_strJsimPath.clear();
  dlg.m_strAntUpdatePath.clear();
  const GnssInfo& info = dlg.m_gnssInfo;
  // Picks the box text by step and hands back the failure, so each check below can refuse with a
  // single return.
  const auto refuse = [&box](DataUpdateStep step, std::string why) -> StepResult {
    box.Show(std::string(step == DataUpdateStep::kJsimDownload ? kJsimNotDownloaded
                                                               : kAntUpdateNotDownloaded),
             host::MB_OK | host::MB_ICONSTOP);
    return platform::Fail(step, std::move(why));
  };
  const std::string jsim = DownloadPath(folder, info.jsimAnt.fileName);
  if (jsim.empty()) {
    return refuse(DataUpdateStep::kJsimDownload,
                  "the catalogue names no usable file name for the phase-characteristic data ('" +
                      Shown(info.jsimAnt.fileName) + "')");
  }
  const std::string ant = DownloadPath(folder, info.antUpdate.fileName);
  if (ant.empty()) {
    return refuse(DataUpdateStep::kAntUpdateDownload,
                  "the catalogue names no usable file name for the antenna update data ('" +
                      Shown(info.antUpdate.fileName) + "')");
  }
  // Case is ignored because some file systems treat names differing only in case as one file.
  if (SameNameIgnoringCase(jsim, ant)) {
    return refuse(DataUpdateStep::kAntUpdateDownload,
                  "the catalogue names the same file '" + Shown(jsim.substr(folder.size() + 1)) +
                      "' for the phase-characteristic data and the antenna update data; the "
                      "second download would replace the first before its import");
  }
  // A folder left by an earlier run is fine, hence EEXIST is accepted. mkdir creates only the last
  // path component, so the parent must exist.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return refuse(DataUpdateStep::kJsimDownload,
                  folder + ": the temporary folder cannot be created: " + std::strerror(errno));
  }
  dlg.m_strJsimPath = jsim;
  dlg.m_strAntUpdatePath = ant;
  return {};
}

// Call it once both transfers have ended. The phase-characteristic result is looked at first, so
// when both failed only that one is reported.
StepResult CheckDataDownloads(const OnlineMembers& dlg, host::IMessageBox& box) {
  if (!dlg.m_jsimResult) {
    box.Show(kJsimNotDownloaded, host::MB_OK | host::MB_ICONSTOP);
    return platform::Fail(DataUpdateStep::kJsimDownload, dlg.m_jsimResult.message());
  }
  if (!dlg.m_antUpdateResult) {
    box.Show(kAntUpdateNotDownloaded, host::MB_OK | host::MB_ICONSTOP);
    return platform::Fail(DataUpdateStep::kAntUpdateDownload, dlg.m_antUpdateResult.message());
  }
  return {};
}

// Runs restore, antenna update import, phase-characteristic import and export in that order, each
// working on the tables the previous one left. A stop in the first three returns before the
// export; warnings gathered on the way travel in done.
ApplyResult ApplyDataUpdate(model::AntCorrState& s, const OnlineMembers& dlg,
                            host::IMessageBox& box, host::IProgress& progress,
                            IDataUpdateSteps* steps, const std::function<void()>& fnRefreshStatus) {
  const auto begin = [steps](DataUpdateStep step) {
    // The step observer is optional; null just means nobody is told.
    if (steps) steps->OnStep(step);
  };
  DataUpdateDone done;

  begin(DataUpdateStep::kRestore);
  {
    const platform::Result<model::RestoreOutcome, model::SaveFault> r = model::RestoreStore(s);
    // Only a version file left unwritten after the save lets the update go on: a pristine
    // store that cannot be loaded leaves no tables to import into, however clean they look.
    if (!r && r.code() != model::SaveFault::VersionFileNotWritten) {
      return StopNotSaved(s, box, DataUpdateStep::kRestore, r.message());
    }
    // A failure that gets this far can only be VersionFileNotWritten, so it is kept as a warning.
    if (!r) AddWarning(done, r.message());
    if (r) AddWarning(done, r->strNote);
  }

  begin(DataUpdateStep::kImportUpdate);
  {
    importpcv::ImportState st;
    const importpcv::ImportResult r =
        importpcv::ImportUpdateIniSilent(s, st, dlg.m_strAntUpdatePath);
    if (auto stop = StopOnImportFailure(s, box, DataUpdateStep::kImportUpdate, r, done))
      return std::move(*stop);
  }

  begin(DataUpdateStep::kImportJsim);
  {
    // A fresh import state, so nothing carries over from the first import except what is in s.
    importpcv::ImportState st;
    const importpcv::ImportResult r = importpcv::ImportJsimSilent(s, st, dlg.m_strJsimPath);
    if (auto stop = StopOnImportFailure(s, box, DataUpdateStep::kImportJsim, r, done))
      return std::move(*stop);
  }

  begin(DataUpdateStep::kExport);
  // The outcome as a number for the switch below: 4 is set here on success, a failed export
  // supplies its own code, and 3 stays when the export is never started.
  int code = 3;
  std::string why;
  if (s.m_bVendorPresent != 1) {
    box.Show(kNotInstalledExport, host::MB_OK | host::MB_ICONEXCLAMATION);
    why = "the office software is not installed";
  } else {
    const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> r =
        exportpcv::ExportPcv(s, exportpcv::ExportMode::kSilent, box, progress);
    if (r) {
      code = 4;
      for (const std::string& w : r->warnings) AddWarning(done, w);
    } else {
      code = static_cast<int>(r.code());
      why = r.message();
    }
  }
  ::unlink(dlg.m_strJsimPath.c_str());
  ::unlink(dlg.m_strAntUpdatePath.c_str());

  // Appends the export's own reason when there is one. With the office software absent the text
  // becomes "export: not carried out: the office software is not installed".
  const auto failed = [&why](const char* what) {
    return platform::Fail(DataUpdateStep::kExport,
                          std::string("export: ") + what + (why.empty() ? "" : ": " + why));
  };
  switch (code) {
    case 4:
      // Runs before the finished box, so the status is already current while the box waits for the
      // user. The callback may be empty.
      if (fnRefreshStatus) fnRefreshStatus();
      // What the steps warned of (the export's antennas without their PCV tables among them)
      // goes into the finished message's details; its text stays the same.
      box.ShowDetails(kDataUpdateFinished,
                      host::JoinDetails(done.warnings, host::kDetailLinesInBox),
                      host::MB_OK | host::MB_ICONINFORMATION);
      return done;
    case 0:
      box.Show(kNoDataToExport, host::MB_OK | host::MB_ICONEXCLAMATION);
      return failed("nothing to export, no antenna carries a PCV table");
    case 1:
      box.Show(kExportInterrupted, host::MB_OK | host::MB_ICONEXCLAMATION);
      return failed("interrupted, the file-mover helper could not be started");
    case 2: {
      // The folder is held in CP932; the message is UTF-8.
      std::string text(kExportFailed);
      // strnlen stops at the size of the array, so the copy stays within it even without a
      // terminating zero.
      text += platform::Cp932ToUtf8(
          std::string(s.m_szCustomDir, ::strnlen(s.m_szCustomDir, sizeof s.m_szCustomDir)));
      text += "]";
      box.Show(text, host::MB_OK | host::MB_ICONSTOP);
      return failed((std::string("the files did not all reach ") + s.m_szCustomDir).c_str());
    }
    case 3:
      box.Show(kNotInstalledStopped, host::MB_OK | host::MB_ICONEXCLAMATION);
      return failed("not carried out");
    // Catches a code with no case above; no box is shown, only the failure returned.
    default:
      return failed("ended with an unknown result");
  }
}

}  // namespace update
