// The online data update without its window: the phase-characteristic file and the antenna
// update file that the catalogue names are downloaded into the suite's temporary folder, the
// antenna data are reset to the data as installed, both files are imported silently and the
// antennas exported silently into the office software's custom folder. Each step returns what
// it did or where and why it stopped; the front ends ask and tell, and download the two files
// (DownloadFromServer) between PrepareDataDownloads and CheckDataDownloads.
#pragma once

#include <string>
#include <vector>

#include "exportpcv/ExportCommand.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "platform/Result.h"
#include "update/ComparedItems.h"
#include "update/GnssInfo.h"
#include "update/TransferResult.h"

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

// The step's name for the command line ("download of the phase-characteristic data", ...), in
// English and marked for the catalogue: Tr translates it where it is shown.
const char* DataUpdateStepName(DataUpdateStep step);

// Told as each step of ApplyDataUpdate begins (the command line prints it; a test may act on
// the workspace at that moment).
class IDataUpdateSteps {
 public:
  virtual ~IDataUpdateSteps() = default;
  virtual void OnStep(DataUpdateStep step) = 0;
};

// What the comparison of the catalogue with the installed versions allows.
enum class DataUpdateGate {
  kConfigurationFirst,  // the configuration product, its receiver.ini or antenna.ini is older
  kAsk,                 // the plain question
  kAskNewerInstalled,   // newer data are installed: the question with Cancel as the default
};
DataUpdateGate GateOf(const ComparedItems& items);

// How far an update came before a step stopped it.
enum class DataUpdateLanded {
  kNothing,  // the antenna data are as they were
  kReset,    // reset to the data as installed and saved
  kUpdate,   // ... and the antenna update file imported and saved
  kBoth,     // ... and the phase-characteristic file too; only the export is missing
};

// Why the steps after the downloads stopped, for the front end's message.
enum class DataUpdateStopKind {
  kUnreadable,    // a download cannot be read or its import would refuse it: nothing changed
  kNotSaved,      // a save of the restore or of an import failed
  kImportFailed,  // an import failed after its checks
  kVendorAbsent,  // the office software is not installed: no export was run
  kExportFailed,  // the export did not finish (exportCode)
};

// A stop of ApplyDataUpdate; the failure's message says in English what failed and why, with
// what the update had already done.
struct DataUpdateStop {
  DataUpdateStep step = DataUpdateStep::kCatalogue;
  DataUpdateStopKind kind = DataUpdateStopKind::kUnreadable;
  DataUpdateLanded landed = DataUpdateLanded::kNothing;
  // kUnreadable, kImportFailed: the reading's, the check's or the import's own message.
  std::string strCause;
  // kNotSaved: the store that did not take the tables, and whether the tables were then read
  // anew from it.
  std::string strStore;
  bool bReloaded = false;
  exportpcv::ExportCode exportCode = exportpcv::ExportCode::kFailed;  // kExportFailed
};

// Where the two data files of the update are downloaded.
struct DataDownloads {
  std::string strJsimPath;       // the phase-characteristic file
  std::string strAntUpdatePath;  // the antenna update file
};

// The two download paths in folder (the suite's temporary folder, created when missing) from
// the catalogue's file names, of which only the last name component is
// used, so that no download lands outside folder. Fails, naming the download it refuses and
// sending nothing, when a name gives no file name (empty, ".", "..", a folder), when both
// downloads would have one name (the antenna update file would replace the phase-
// characteristic file before its import; compared without regard to ASCII letter case) or when
// folder cannot be created.
platform::Result<DataDownloads, DataUpdateStep> PrepareDataDownloads(const GnssInfo& catalogue,
                                                                     const std::string& folder);

// After both downloads: the first failed download's step as the failure (its message the
// transfer's); a success when both are complete.
platform::Result<void, DataUpdateStep> CheckDataDownloads(const TransferResult& jsim,
                                                          const TransferResult& antUpdate);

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
// antenna update file and of the phase-characteristic file at their paths in files, the
// silent export (not run when vendorPresent is not 1) and the removal
// of the two downloads. Succeeds only when the export finished, with the warnings of every step
// (a file whose own version is not the catalogue's among them) and the versions installed.
// A download that cannot be read or that its import would refuse stops before anything
// changes, as a failure of its download step (kUnreadable). A restore or an import whose save
// fails stops there (kNotSaved): the tables are read anew from the store, and the export does
// not follow. Every stop after the reset (an export that does not finish too) says in its
// message what the update had already done (the reset, the imports that were saved) and that a
// rerun recovers. The downloads stay in their folder after a stop before the export. The
// catalogue gives the versions the two files should carry.
platform::Result<DataUpdateDone, DataUpdateStop> ApplyDataUpdate(model::AntCorrState& s,
                                                                 const GnssInfo& catalogue,
                                                                 const DataDownloads& files,
                                                                 host::IProgress& progress,
                                                                 IDataUpdateSteps* steps = nullptr);

}  // namespace update
