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
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "update/CompareVersion.h"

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
constexpr const char* kExportFailed =
    "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[";
constexpr const char* kNotSavedStop =
    "「位相特性データ」「アンテナ更新データ」の更新を中止しました。\nアンテナデータを保存できませ"
    "んでした。\n\n[";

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

void AddWarning(DataUpdateDone& done, const std::string& warning) {
  if (warning.empty()) return;
  done.strWarnings += (done.strWarnings.empty() ? "" : "; ") + warning;
  done.warnings.push_back(warning);
}

// An import's warnings as the user reads them: a kind said thousands of times as a few and a
// count.
void AddImportWarnings(DataUpdateDone& done, const importpcv::ImportReport& r) {
  for (const std::string& w : importpcv::ShownWarnings(r.warnings)) AddWarning(done, w);
}

// The version text of slot kind as installed (up to its first zero byte), UTF-8.
std::string InstalledVersion(const model::AntCorrState& s, int kind) {
  return platform::Cp932ToUtf8(model::FieldText(s.Slot(kind).version));
}

// A version as the messages show it.
std::string VersionShown(const std::string& utf8) {
  return utf8.empty() ? std::string("(no version)") : utf8;
}

// Warns when a downloaded file's own version (CP932) is not the one the catalogue gave for it:
// what is installed is the file's.
void WarnOfOtherVersion(DataUpdateDone& done, const std::string& path, const std::string& own,
                        const std::string& catalogue) {
  if (CompareVersion(own.c_str(), catalogue.c_str()) == 0) return;
  AddWarning(done, path + ": the file's own version is " + VersionShown(Shown(own)) +
                       ", the catalogue's " + VersionShown(Shown(catalogue)) +
                       "; the file's is what gets installed");
}

// How far an update came before a step stopped it.
enum class Landed {
  kNothing,  // the antenna data are as they were
  kReset,    // reset to the data as installed and saved
  kUpdate,   // ... and the antenna update file imported and saved
  kBoth,     // ... and the phase-characteristic file too; only the export is missing
};

// What a stop leaves in the workspace, for the command line (English) ...
std::string StateText(Landed landed, const model::AntCorrState& s) {
  const std::string update =
      "the antenna update data (" + VersionShown(InstalledVersion(s, model::kSlotUpdate)) + ")";
  const std::string jsim =
      "the phase-characteristic data (" + VersionShown(InstalledVersion(s, model::kSlotJsim)) + ")";
  constexpr const char* kReset =
      "the antenna data had already been reset to the data as installed and saved, which "
      "discarded earlier changes";
  constexpr const char* kRerun = "; once the cause is mended, a rerun of update recovers";
  switch (landed) {
    case Landed::kNothing:
      return "the antenna data are as they were; nothing was imported or exported";
    case Landed::kReset:
      return std::string(kReset) +
             "; neither downloaded file was imported and nothing was exported, so the workspace "
             "holds the data as installed" +
             kRerun;
    case Landed::kUpdate:
      return std::string(kReset) + "; " + update +
             " were imported and saved, the phase-characteristic data not, and nothing was "
             "exported" +
             kRerun;
    case Landed::kBoth:
      return std::string(kReset) + "; " + update + " and " + jsim +
             " were imported and saved, but nothing was exported, so the custom folder keeps its "
             "earlier files" +
             kRerun;
  }
  return "";
}

// ... and for the window's stop message (Japanese, as the window's other texts).
std::string StateMessage(Landed landed, const model::AntCorrState& s) {
  const std::string update =
      "「アンテナ更新データ」(" + VersionShown(InstalledVersion(s, model::kSlotUpdate)) + ")";
  const std::string jsim =
      "「位相特性データ」(" + VersionShown(InstalledVersion(s, model::kSlotJsim)) + ")";
  constexpr const char* kReset =
      "アンテナデータは既にインストール時のデータに戻されています（それまでの変更は失われまし"
      "た）。\n";
  constexpr const char* kRerun = "\n原因を取り除いてから「更新」をもう一度実行すると復旧します。";
  switch (landed) {
    case Landed::kNothing:
      return "アンテナデータは変更されていません。";
    case Landed::kReset:
      return std::string(kReset) + "ダウンロードしたデータは取り込まれていません。" + kRerun;
    case Landed::kUpdate:
      return std::string(kReset) + update + "は取り込まれましたが、「位相特性データ」は取り込ま" +
             "れていません。" + kRerun;
    case Landed::kBoth:
      return std::string(kReset) + update + "と" + jsim +
             "は取り込まれましたが、カスタムフォルダへは出力されていません。" + kRerun;
  }
  return "";
}

// A save of the restore or of an import failed: the stop message naming the store and what the
// update had done so far, the tables read anew from what the store holds, and the failure of
// step.
ApplyResult StopNotSaved(model::AntCorrState& s, host::IMessageBox& box, DataUpdateStep step,
                         Landed landed, const std::string& why) {
  const std::string store = model::WorkingStorePath(s.m_ws);
  std::string message = "the antenna data could not be saved in " + store + " (" + why + ")";
  const platform::Result<model::StoreLoad> reload = model::ReloadStore(s);
  if (reload) {
    // The tables are what the store holds again: nothing of them is left unsaved.
    s.m_dwDirty = 0;
    message += "; " + StateText(landed, s);
  } else {
    message += "; reading the store again failed too: " + reload.message();
  }
  box.Show(kNotSavedStop + store + "]" + (reload ? "\n\n" + StateMessage(landed, s) : ""),
           host::MB_OK | host::MB_ICONSTOP);
  return platform::Fail(step, std::move(message));
}

// A download that cannot be read, or that an import would refuse: the update stops before
// anything changes.
ApplyResult StopBeforeChange(host::IMessageBox& box, DataUpdateStep step, const std::string& why) {
  const char* item =
      step == DataUpdateStep::kJsimDownload ? "「位相特性データ」" : "「アンテナ更新データ」";
  box.Show(std::string(kReadingAbandoned) + "\nダウンロードした" + item +
               "を取り込めないため、アンテナデータは変更されていません。\n\n" + why,
           host::MB_OK | host::MB_ICONEXCLAMATION);
  return platform::Fail(step,
                        "the downloaded file cannot be imported: " + why + "; nothing was changed");
}

// An import's failure after the checks: not saved (when the store did not take the tables),
// or, should the file have changed its mind, any other.
std::optional<ApplyResult> StopOnImportFailure(model::AntCorrState& s, host::IMessageBox& box,
                                               DataUpdateStep step, Landed landed,
                                               const importpcv::ImportResult& r,
                                               DataUpdateDone& warnings) {
  if (r) return std::nullopt;
  if (r.error().code.where == importpcv::ImportError::kNotSaved) {
    // Nothing left unsaved: the store took the data, only the version file after it failed.
    if (s.m_dwDirty == 0) {
      AddImportWarnings(warnings, r.error().code.read);
      AddWarning(warnings, r.message());
      return std::nullopt;
    }
    return StopNotSaved(s, box, step, landed, r.message());
  }
  // The tables are untouched by a read that failed or a file refused.
  box.Show(std::string(kReadingAbandoned) + "\n\n" + StateMessage(landed, s) + "\n\n" + r.message(),
           host::MB_OK | host::MB_ICONEXCLAMATION);
  return platform::Fail(step, r.message() + "; " + StateText(landed, s));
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
  return "";
}

DataUpdateGate GateOf(const ComparedItems& items) {
  if (IsOlder(items[0]) || IsOlder(items[5]) || IsOlder(items[4])) {
    return DataUpdateGate::kConfigurationFirst;
  }
  const bool antennaOutstanding = IsOlder(items[1]) || IsOlder(items[6]);
  const bool antennaMatch = !items[1].m_bDiffers && !items[6].m_bDiffers;
  if (!items[2].m_bNewer && !items[3].m_bNewer && (antennaOutstanding || antennaMatch)) {
    return DataUpdateGate::kAsk;
  }
  return DataUpdateGate::kAskNewerInstalled;
}

bool AskDataUpdate(DataUpdateGate gate, host::IMessageBox& box) {
  switch (gate) {
    case DataUpdateGate::kConfigurationFirst:
      box.Show(kConfigurationFirstMessage, host::MB_OK | host::MB_ICONINFORMATION);
      return false;
    case DataUpdateGate::kAsk:
      return box.Show(kDataUpdateQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION) == host::IDOK;
    case DataUpdateGate::kAskNewerInstalled:
      return box.Show(kNewerDataQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION |
                                              host::MB_DEFBUTTON2) == host::IDOK;
  }
  return false;
}

StepResult PrepareDataDownloads(OnlineMembers& dlg, const std::string& folder,
                                host::IMessageBox& box) {
  dlg.m_strJsimPath.clear();
  dlg.m_strAntUpdatePath.clear();
  const GnssInfo& info = dlg.m_gnssInfo;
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
  if (SameNameIgnoringCase(jsim, ant)) {
    return refuse(DataUpdateStep::kAntUpdateDownload,
                  "the catalogue names the same file '" + Shown(jsim.substr(folder.size() + 1)) +
                      "' for the phase-characteristic data and the antenna update data; the "
                      "second download would replace the first before its import");
  }
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return refuse(DataUpdateStep::kJsimDownload,
                  folder + ": the temporary folder cannot be created: " + std::strerror(errno));
  }
  dlg.m_strJsimPath = jsim;
  dlg.m_strAntUpdatePath = ant;
  return {};
}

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

ApplyResult ApplyDataUpdate(model::AntCorrState& s, const OnlineMembers& dlg,
                            host::IMessageBox& box, host::IProgress& progress,
                            IDataUpdateSteps* steps, const std::function<void()>& fnRefreshStatus) {
  const auto begin = [steps](DataUpdateStep step) {
    if (steps) steps->OnStep(step);
  };
  DataUpdateDone done;

  // Both downloads are read and checked as the imports would check them before anything is
  // reset: a file cut short, an error page or a file without entries stops the update while
  // the antenna data are still the user's. The imports then take what was read here.
  platform::Result<importpcv::JsimFile> jsim = importpcv::ReadJsimFile(dlg.m_strJsimPath);
  if (!jsim) return StopBeforeChange(box, DataUpdateStep::kJsimDownload, jsim.message());
  if (const platform::Result<> checked = importpcv::CheckJsimFile(dlg.m_strJsimPath, *jsim);
      !checked) {
    return StopBeforeChange(box, DataUpdateStep::kJsimDownload, checked.message());
  }
  platform::Result<importpcv::UpdateIniFile> ini = importpcv::ReadUpdateIni(dlg.m_strAntUpdatePath);
  if (!ini) return StopBeforeChange(box, DataUpdateStep::kAntUpdateDownload, ini.message());
  if (const platform::Result<> checked = importpcv::CheckUpdateIni(dlg.m_strAntUpdatePath, *ini);
      !checked) {
    return StopBeforeChange(box, DataUpdateStep::kAntUpdateDownload, checked.message());
  }
  WarnOfOtherVersion(done, dlg.m_strAntUpdatePath, ini->version, dlg.m_gnssInfo.antUpdate.version);
  WarnOfOtherVersion(done, dlg.m_strJsimPath, std::string(model::FieldText(jsim->header.version)),
                     dlg.m_gnssInfo.jsimAnt.version);

  begin(DataUpdateStep::kRestore);
  {
    const platform::Result<model::RestoreOutcome, model::SaveFault> r = model::RestoreStore(s);
    // Only a version file left unwritten after the save lets the update go on: a pristine
    // store that cannot be loaded leaves no tables to import into, however clean they look.
    // Any other failure left the working store as it was.
    if (!r && r.code() != model::SaveFault::VersionFileNotWritten) {
      return StopNotSaved(s, box, DataUpdateStep::kRestore, Landed::kNothing, r.message());
    }
    if (!r) AddWarning(done, r.message());
    if (r) AddWarning(done, r->strNote);
  }

  begin(DataUpdateStep::kImportUpdate);
  {
    importpcv::ImportState st;
    const importpcv::ImportResult r =
        importpcv::ImportUpdateIniSilent(s, st, dlg.m_strAntUpdatePath, std::move(ini).value());
    if (auto stop =
            StopOnImportFailure(s, box, DataUpdateStep::kImportUpdate, Landed::kReset, r, done))
      return std::move(*stop);
    if (r) AddImportWarnings(done, *r);
  }

  begin(DataUpdateStep::kImportJsim);
  {
    importpcv::ImportState st;
    const importpcv::ImportResult r =
        importpcv::ImportJsimSilent(s, st, dlg.m_strJsimPath, std::move(jsim).value());
    if (auto stop =
            StopOnImportFailure(s, box, DataUpdateStep::kImportJsim, Landed::kUpdate, r, done))
      return std::move(*stop);
    if (r) AddImportWarnings(done, *r);
  }
  // What the store holds now, whatever the catalogue said.
  done.strJsimVersion = InstalledVersion(s, model::kSlotJsim);
  done.strAntUpdateVersion = InstalledVersion(s, model::kSlotUpdate);

  begin(DataUpdateStep::kExport);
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

  const auto failed = [&why, &s](const char* what) {
    return platform::Fail(DataUpdateStep::kExport, std::string("export: ") + what +
                                                       (why.empty() ? "" : ": " + why) + "; " +
                                                       StateText(Landed::kBoth, s));
  };
  // Each stop message of the export says too what the update had done before it.
  const std::string state = "\n\n" + StateMessage(Landed::kBoth, s);
  switch (code) {
    case 4:
      if (fnRefreshStatus) fnRefreshStatus();
      // What the steps warned of (the export's antennas without their PCV tables among them)
      // goes into the finished message's details; its text stays the same.
      box.ShowDetails(kDataUpdateFinished,
                      host::JoinDetails(done.warnings, host::kDetailLinesInBox),
                      host::MB_OK | host::MB_ICONINFORMATION);
      return done;
    case 0:
      box.Show(kNoDataToExport + state, host::MB_OK | host::MB_ICONEXCLAMATION);
      return failed("nothing to export, no antenna carries a PCV table");
    case 1:
      box.Show(kExportInterrupted + state, host::MB_OK | host::MB_ICONEXCLAMATION);
      return failed("interrupted, the file-mover helper could not be started");
    case 2: {
      // The folder is held in CP932; the message is UTF-8.
      std::string text(kExportFailed);
      text += platform::Cp932ToUtf8(
          std::string(s.m_szCustomDir, ::strnlen(s.m_szCustomDir, sizeof s.m_szCustomDir)));
      text += "]";
      box.Show(text + state, host::MB_OK | host::MB_ICONSTOP);
      return failed((std::string("the files did not all reach ") + s.m_szCustomDir).c_str());
    }
    case 3:
      box.Show(kNotInstalledStopped + state, host::MB_OK | host::MB_ICONEXCLAMATION);
      return failed("not carried out");
    default:
      return failed("ended with an unknown result");
  }
}

}  // namespace update
