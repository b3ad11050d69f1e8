#include "update/OnlineDataUpdate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "exportpcv/ExportCommand.h"
#include "importpcv/ImportState.h"
#include "importpcv/JsimImport.h"
#include "importpcv/UpdateIniImport.h"
#include "model/AntennaStore.h"
#include "model/ChangeNote.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"
#include "update/CompareVersion.h"
#include "update/UpdateServer.h"

namespace update {

namespace {

using StepResult = platform::Result<void, DataUpdateStep>;
using ApplyResult = platform::Result<DataUpdateDone, DataUpdateStop>;
using Landed = DataUpdateLanded;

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
  return utf8.empty() ? platform::Tr("(no version)") : utf8;
}

// Warns when a downloaded file's own version (CP932) is not the one the catalogue gave for it:
// what is installed is the file's.
void WarnOfOtherVersion(DataUpdateDone& done, const std::string& path, const std::string& own,
                        const std::string& catalogue) {
  if (CompareVersion(own.c_str(), catalogue.c_str()) == 0) return;
  AddWarning(done, platform::Tr("%1: the file's own version is %2, the catalogue's %3; the "
                                "file's is what gets installed",
                                path, VersionShown(Shown(own)), VersionShown(Shown(catalogue))));
}

// What a stop leaves in the workspace, in words.
std::string StateText(Landed landed, const model::AntCorrState& s) {
  const std::string update = VersionShown(InstalledVersion(s, model::kSlotUpdate));
  const std::string jsim = VersionShown(InstalledVersion(s, model::kSlotJsim));
  switch (landed) {
    case Landed::kNothing:
      return platform::Tr("the antenna data are as they were; nothing was imported or exported");
    case Landed::kReset:
      return platform::Tr(
          "the antenna data had already been reset to the data as installed and saved, which "
          "discarded earlier changes; neither downloaded file was imported and nothing was "
          "exported, so the workspace holds the data as installed; once the cause is mended, a "
          "rerun of update recovers");
    case Landed::kUpdate:
      return platform::Tr(
          "the antenna data had already been reset to the data as installed and saved, which "
          "discarded earlier changes; the antenna update data (%1) were imported and saved, the "
          "phase-characteristic data not, and nothing was exported; once the cause is mended, a "
          "rerun of update recovers",
          update);
    case Landed::kBoth:
      return platform::Tr(
          "the antenna data had already been reset to the data as installed and saved, which "
          "discarded earlier changes; the antenna update data (%1) and the phase-characteristic "
          "data (%2) were imported and saved, but nothing was exported, so the custom folder "
          "keeps its earlier files; once the cause is mended, a rerun of update recovers",
          update, jsim);
  }
  return "";
}

DataUpdateStop StopAt(DataUpdateStep step, DataUpdateStopKind kind, Landed landed) {
  DataUpdateStop stop;
  stop.step = step;
  stop.kind = kind;
  stop.landed = landed;
  return stop;
}

// A save of the restore or of an import failed: the tables read anew from what the store
// holds, and the stop of step saying what the update had done so far.
ApplyResult StopNotSaved(model::AntCorrState& s, DataUpdateStep step, Landed landed,
                         const std::string& why) {
  DataUpdateStop stop = StopAt(step, DataUpdateStopKind::kNotSaved, landed);
  stop.strStore = model::WorkingStorePath(s.ws);
  std::string message =
      platform::Tr("the antenna data could not be saved in %1 (%2)", stop.strStore, why);
  const platform::Result<model::StoreLoad> reload = model::ReloadStore(s);
  stop.bReloaded = reload.ok();
  if (reload) {
    // The tables are what the store holds again: nothing of them is left unsaved.
    s.dirty = 0;
    message = platform::Tr("%1; %2", message, StateText(landed, s));
  } else {
    message = platform::Tr("%1; reading the store again failed too: %2", message, reload.message());
  }
  return platform::Fail(std::move(stop), std::move(message));
}

// A download that cannot be read, or that an import would refuse: the update stops before
// anything changes.
ApplyResult StopBeforeChange(DataUpdateStep step, const std::string& why) {
  DataUpdateStop stop = StopAt(step, DataUpdateStopKind::kUnreadable, Landed::kNothing);
  stop.strCause = why;
  return platform::Fail(
      std::move(stop),
      platform::Tr("the downloaded file cannot be imported: %1; nothing was changed", why));
}

// An import's failure after the checks: not saved (when the store did not take the tables),
// or, should the file have changed its mind, any other.
std::optional<ApplyResult> StopOnImportFailure(model::AntCorrState& s, DataUpdateStep step,
                                               Landed landed, const importpcv::ImportResult& r,
                                               DataUpdateDone& warnings) {
  if (r) return std::nullopt;
  if (r.error().code.where == importpcv::ImportError::kNotSaved) {
    // Nothing left unsaved: the store took the data, only the version file after it failed.
    if (s.dirty == 0) {
      AddImportWarnings(warnings, r.error().code.read);
      AddWarning(warnings, r.message());
      return std::nullopt;
    }
    return StopNotSaved(s, step, landed, r.message());
  }
  // The tables are untouched by a read that failed or a file refused.
  DataUpdateStop stop = StopAt(step, DataUpdateStopKind::kImportFailed, landed);
  stop.strCause = r.message();
  return platform::Fail(std::move(stop), platform::Tr("%1; %2", r.message(), StateText(landed, s)));
}

}  // namespace

const char* DataUpdateStepName(DataUpdateStep step) {
  switch (step) {
    case DataUpdateStep::kCatalogue:
      return N_("catalogue");
    case DataUpdateStep::kJsimDownload:
      return N_("download of the phase-characteristic data");
    case DataUpdateStep::kAntUpdateDownload:
      return N_("download of the antenna update data");
    case DataUpdateStep::kRestore:
      return N_("restore");
    case DataUpdateStep::kImportUpdate:
      return N_("import of the antenna update data");
    case DataUpdateStep::kImportJsim:
      return N_("import of the phase-characteristic data");
    case DataUpdateStep::kExport:
      return N_("export");
  }
  return "";
}

DataUpdateGate GateOf(const ComparedItems& items) {
  if (IsOlder(items[0]) || IsOlder(items[5]) || IsOlder(items[4])) {
    return DataUpdateGate::kConfigurationFirst;
  }
  const bool antennaOutstanding = IsOlder(items[1]) || IsOlder(items[6]);
  const bool antennaMatch = !items[1].differs && !items[6].differs;
  if (!items[2].newer && !items[3].newer && (antennaOutstanding || antennaMatch)) {
    return DataUpdateGate::kAsk;
  }
  return DataUpdateGate::kAskNewerInstalled;
}

platform::Result<DataDownloads, DataUpdateStep> PrepareDataDownloads(const GnssInfo& info,
                                                                     const std::string& folder) {
  const auto refuse = [](DataUpdateStep step, std::string why) {
    return platform::Fail(step, std::move(why));
  };
  const std::string jsim = DownloadPath(folder, info.jsimAnt.fileName);
  if (jsim.empty()) {
    return refuse(DataUpdateStep::kJsimDownload,
                  platform::Tr("the catalogue names no usable file name for the "
                               "phase-characteristic data ('%1')",
                               Shown(info.jsimAnt.fileName)));
  }
  const std::string ant = DownloadPath(folder, info.antUpdate.fileName);
  if (ant.empty()) {
    return refuse(DataUpdateStep::kAntUpdateDownload,
                  platform::Tr("the catalogue names no usable file name for the antenna update "
                               "data ('%1')",
                               Shown(info.antUpdate.fileName)));
  }
  if (SameNameIgnoringCase(jsim, ant)) {
    return refuse(DataUpdateStep::kAntUpdateDownload,
                  platform::Tr("the catalogue names the same file '%1' for the "
                               "phase-characteristic data and the antenna update data; the second "
                               "download would replace the first before its import",
                               Shown(jsim.substr(folder.size() + 1))));
  }
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return refuse(DataUpdateStep::kJsimDownload,
                  platform::Tr("%1: the temporary folder cannot be created: %2", folder,
                               std::strerror(errno)));
  }
  return DataDownloads{jsim, ant};
}

StepResult CheckDataDownloads(const TransferResult& jsim, const TransferResult& antUpdate) {
  if (!jsim) return platform::Fail(DataUpdateStep::kJsimDownload, jsim.message());
  if (!antUpdate) return platform::Fail(DataUpdateStep::kAntUpdateDownload, antUpdate.message());
  return {};
}

ApplyResult ApplyDataUpdate(model::AntCorrState& s, const GnssInfo& catalogue,
                            const DataDownloads& files, host::IProgress& progress,
                            IDataUpdateSteps* steps) {
  const auto begin = [steps](DataUpdateStep step) {
    if (steps) steps->OnStep(step);
  };
  DataUpdateDone done;

  // Both downloads are read and checked as the imports would check them before anything is
  // reset: a file cut short, an error page or a file without entries stops the update while
  // the antenna data are still the user's. The imports then take what was read here.
  platform::Result<importpcv::JsimFile> jsim = importpcv::ReadJsimFile(files.strJsimPath);
  if (!jsim) return StopBeforeChange(DataUpdateStep::kJsimDownload, jsim.message());
  if (const platform::Result<> checked = importpcv::CheckJsimFile(files.strJsimPath, *jsim);
      !checked) {
    return StopBeforeChange(DataUpdateStep::kJsimDownload, checked.message());
  }
  platform::Result<importpcv::UpdateIniFile> ini = importpcv::ReadUpdateIni(files.strAntUpdatePath);
  if (!ini) return StopBeforeChange(DataUpdateStep::kAntUpdateDownload, ini.message());
  if (const platform::Result<> checked = importpcv::CheckUpdateIni(files.strAntUpdatePath, *ini);
      !checked) {
    return StopBeforeChange(DataUpdateStep::kAntUpdateDownload, checked.message());
  }
  WarnOfOtherVersion(done, files.strAntUpdatePath, ini->version, catalogue.antUpdate.version);
  WarnOfOtherVersion(done, files.strJsimPath, std::string(model::FieldText(jsim->header.version)),
                     catalogue.jsimAnt.version);

  begin(DataUpdateStep::kRestore);
  {
    const platform::Result<model::RestoreOutcome, model::SaveFault> r = model::RestoreStore(
        s, model::NoteFileChange("update: restore", model::PristineStorePath(s.ws)));
    // Only a version file left unwritten after the save lets the update go on: a pristine
    // store that cannot be loaded leaves no tables to import into, however clean they look.
    // Any other failure left the working store as it was.
    if (!r && r.code() != model::SaveFault::VersionFileNotWritten) {
      return StopNotSaved(s, DataUpdateStep::kRestore, Landed::kNothing, r.message());
    }
    if (!r) AddWarning(done, r.message());
    if (r) AddWarning(done, r->strNote);
  }

  begin(DataUpdateStep::kImportUpdate);
  {
    importpcv::ImportState st;
    s.changeNotes.push_back(model::NoteFileChange("update: import-update", files.strAntUpdatePath));
    const importpcv::ImportResult r =
        importpcv::ImportUpdateIniSilent(s, st, files.strAntUpdatePath, std::move(ini).value());
    if (auto stop = StopOnImportFailure(s, DataUpdateStep::kImportUpdate, Landed::kReset, r, done))
      return std::move(*stop);
    if (r) AddImportWarnings(done, *r);
  }

  begin(DataUpdateStep::kImportJsim);
  {
    importpcv::ImportState st;
    s.changeNotes.push_back(model::NoteFileChange("update: import-jsim", files.strJsimPath));
    const importpcv::ImportResult r =
        importpcv::ImportJsimSilent(s, st, files.strJsimPath, std::move(jsim).value());
    if (auto stop = StopOnImportFailure(s, DataUpdateStep::kImportJsim, Landed::kUpdate, r, done))
      return std::move(*stop);
    if (r) AddImportWarnings(done, *r);
  }
  // What the store holds now, whatever the catalogue said.
  done.strJsimVersion = InstalledVersion(s, model::kSlotJsim);
  done.strAntUpdateVersion = InstalledVersion(s, model::kSlotUpdate);

  begin(DataUpdateStep::kExport);
  DataUpdateStop stop =
      StopAt(DataUpdateStep::kExport, DataUpdateStopKind::kVendorAbsent, Landed::kBoth);
  std::string why;
  bool exported = false;
  if (s.vendorPresent != 1) {
    why = platform::Tr("the office software is not installed");
  } else {
    const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> r =
        exportpcv::ExportPcv(s, progress);
    if (r) {
      exported = true;
      for (const std::string& w : r->warnings) AddWarning(done, w);
    } else {
      stop.kind = DataUpdateStopKind::kExportFailed;
      stop.exportCode = r.code();
      why = r.message();
    }
  }
  ::unlink(files.strJsimPath.c_str());
  ::unlink(files.strAntUpdatePath.c_str());
  if (exported) return done;

  std::string what =
      platform::Tr("not carried out");  // also when the office software is not installed
  if (stop.kind == DataUpdateStopKind::kExportFailed) {
    switch (stop.exportCode) {
      case exportpcv::ExportCode::kNoData:
        what = platform::Tr("nothing to export, no antenna carries a PCV table");
        break;
      case exportpcv::ExportCode::kNotStarted:
        what = platform::Tr("interrupted, the file-mover helper could not be started");
        break;
      case exportpcv::ExportCode::kFailed:
        what = platform::Tr("the files did not all reach %1", s.customDir);
        break;
      case exportpcv::ExportCode::kNotInstalled:
        break;
    }
  }
  const std::string state = StateText(Landed::kBoth, s);
  return platform::Fail(std::move(stop),
                        why.empty() ? platform::Tr("export: %1; %2", what, state)
                                    : platform::Tr("export: %1: %2; %3", what, why, state));
}

}  // namespace update
