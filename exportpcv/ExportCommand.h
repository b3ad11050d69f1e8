// The export command: writes the antenna.ini, the module's PCV table files and copies of the
// vendor's table files for the office software, either into the next content of its custom
// configuration folder, switched in at once (legacy platforms), or into a fresh staging folder
// that the file-mover helper then delivers there with raised rights; marks what was exported
// and saves the store.
#pragma once

#include <string>
#include <vector>

#include "exportpcv/AntennaIniWriter.h"
#include "exportpcv/ExportFolder.h"
#include "exportpcv/PcvFile.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "platform/PrivateProfile.h"
#include "platform/Result.h"

namespace exportpcv {

// Why ExportPcv did not finish; the values are the export's result codes (finished is 4).
enum class ExportCode {
  kNoData = 0,        // no antenna carries a phase table of the module
  kNotStarted = 1,    // the helper could not be started or was refused
  kFailed = 2,        // files were not written or not moved
  kNotInstalled = 3,  // called without the office software's folders
};

// How an export that did not fail ended.
enum class ExportOutcome {
  kFinished = 4,  // done
  kCancelled,     // the user said no at the question: nothing was written or changed
};

struct ExportDone {
  ExportOutcome outcome = ExportOutcome::kFinished;
  // Warnings, "; " between them (a store that could not be saved, a file written under
  // another name than asked); empty when all went well.
  std::string strWarnings;
  // The same warnings one by one, in order: one per antenna or file it names, for a front end
  // that shows each on a line of its own.
  std::vector<std::string> warnings;
};

// Runs the export on s; shows and asks nothing (the front end asks and tells). progress is shown
// while the files are written. The custom folder gets the export all at once
// or not at all: its files are switched in together (directly on a legacy platform, by the
// helper otherwise), the folder's other files stay. What the export changed besides the marks is
// saved before the delivery; the exported marks of the phase-characteristic entries, with the
// export mark on the staged path, are saved in one transaction only after the delivery finished, so
// that they never claim files the office software did not get. A file that cannot be written, or a
// delivery that does not finish, leaves the marks as they were, removes what was staged and fails
// with kFailed. An export whose every file the custom folder already holds as it would leave
// it delivers nothing: the custom folder (and the folder it lies in) are left as they are, and
// the export finishes as delivered. The error's message says in words what failed, where and
// why, with the warnings (empty for kNoData).
// Expects vendorPresent 1; otherwise fails with kNotInstalled at once, writing nothing; the
// message then describes the configuration folders.
platform::Result<ExportDone, ExportCode> ExportPcv(model::AntCorrState& s,
                                                   host::IProgress& progress);

// Whether any antenna carries a phase table of the module: without one the export has nothing
// to write (kNoData).
bool HasExportData(const model::AntennaTables& t);

// The warnings of files that were all written (a vendor table file with no plain name, a PCV
// table file written under another name, an antenna whose PCV table has no entry): each text
// in warnings, and all of them "; " between them in strWarnings; both empty when none.
struct ExportWarnings {
  std::string strWarnings;
  std::vector<std::string> warnings;

  // Adds text (nothing when it is empty) to both.
  void Add(const std::string& text);
  // Adds the warnings of more, each on its own.
  void Add(const ExportWarnings& more);
};

// Writes every file of the export into folder, antenna.ini included: the antennas are taken in
// ascending order of type (the tables keep their order), the vendor's antennas are brought up
// to date first, and each antenna is exported in turn with a progress step. A file that the
// held folder of folder already holds as the export would leave it is not written
// (ExportFolder), and counts as written. Sets the exported marks of the entries whose PCV
// table file was written. Fails with the first file that could not be written (the others are
// still written).
platform::Result<ExportWarnings> WriteExportFiles(model::AntCorrState& s, ExportFolder& folder,
                                                  host::IProgress& progress);

// The step for one antenna (the working copy): the vendor's table files for a type below
// 10000 (copied from the configuration folder, never replacing a file already in folder,
// passed over when missing), its PCV table file when it carries the module's phase table, then
// its antenna.ini section. Sets bits 0 and 2 of dirty. Fails when a file could not be
// written. index (optional) speeds up the lookups of the PCV table file. A PCV or vendor table
// file that folder's held folder already holds byte for byte with mode 0644 is not written,
// and counts as written (the entry is marked all the same).
platform::Result<ExportWarnings> ExportAntenna(model::AntCorrState& s, ExportFolder& folder,
                                               const platform::IniFile& vendorIni,
                                               AntennaIniWriter& ini, model::AntennaRecord& antenna,
                                               const PcvIndex* index = nullptr);

}  // namespace exportpcv
