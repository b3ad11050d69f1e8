// What one import of a phase-characteristic file or an antenna update file did: the counts for
// the one-line summary and the warnings about input that was read differently from what the
// file says or left out, or why it failed; an interactive import may also end cancelled.
#pragma once

#include <string>
#include <vector>

#include "importpcv/ImportWarning.h"
#include "platform/Result.h"

namespace importpcv {

// How an import that did not fail ended.
enum class ImportStatus {
  kFinished,   // the file was read, put into the tables and saved
  kCancelled,  // the user cancelled the file dialog or the question; nothing changed
};

// Whether an import keeps what it merged: kSave saves the store (and writes the version file);
// kDryRun reads and merges into the tables in memory only, for a report of what the import
// would do, and writes nothing.
enum class ImportMode {
  kSave,
  kDryRun,
};

// What an import read and did; when cancelled, only the status is set.
struct ImportReport {
  ImportStatus status = ImportStatus::kFinished;
  std::vector<ImportWarning> warnings;  // each naming the file and the line or section
  int stoppedAtLine = 0;  // a line too long to read ended the reading here; 0 when none did
  int entriesRead = 0;    // phase-characteristic entries, or antenna sections applied
  int antennasAdded = 0;
  int antennasUpdated = 0;
  int linksAdded = 0;

  void Warn(ImportWarning warning) { warnings.push_back(std::move(warning)); }
  // "<n> entries read, <n> antennas added, <n> antennas updated, <n> links added"; the
  // antenna update file has no links and says "antenna sections read" instead of entries.
  std::string Summary(bool updateFile) const;
};

// Where an import failed.
enum class ImportError {
  kUnreadable,  // the file could not be read; nothing changed
  kRefused,     // the file was read, but taking it would remove what was never read or put
                // nothing in; nothing changed (a dry run merged it in memory all the same)
  kNotSaved,    // the file went into the tables in memory, but the save failed
};

// The code of a failed import: where it failed and, when that was after the reading, what the
// reading gave (its counts and warnings are still to be reported).
struct ImportFailure {
  ImportError where = ImportError::kUnreadable;
  ImportReport read;  // empty for kUnreadable; for kRefused what the reading gave
};

// The report of a finished or cancelled import, or its failure; the message says which file
// (or store) and why, UTF-8.
using ImportResult = platform::Result<ImportReport, ImportFailure>;

// The report of an import the user cancelled.
inline ImportReport CancelledImport() {
  ImportReport r;
  r.status = ImportStatus::kCancelled;
  return r;
}

// The failure of an import whose file could not be read.
inline platform::Error<ImportFailure> UnreadableFile(std::string message) {
  return platform::Fail(ImportFailure{ImportError::kUnreadable, {}}, std::move(message));
}

// The failure of an import that refused the file it read: read is what the reading gave (and,
// after a dry run, what the merge in memory did).
inline platform::Error<ImportFailure> RefusedFile(ImportReport read, std::string message) {
  return platform::Fail(ImportFailure{ImportError::kRefused, std::move(read)}, std::move(message));
}

}  // namespace importpcv
