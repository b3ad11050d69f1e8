// Undo of one recorded change: the tables back as they were before a history entry, saved as
// a change of its own (so that an undo can be undone), with the marks saying an export is due.
#pragma once

#include <cstdint>
#include <optional>

#include "model/AntCorrState.h"
#include "platform/Result.h"

namespace model {

// Why an undo did not happen; the message says what, why and what to do.
enum class UndoFault {
  kNoEntry,                // the history holds no such entry (none yet, or beyond the last)
  kPruned,                 // the entry was dropped from the history (older than the kept ones)
  kNotUndoable,            // the tables before it were not kept
  kStoreMoved,             // the tables are no longer as the entry left them
  kNotSaved,               // the save failed; the store keeps what it held
  kVersionFileNotWritten,  // saved, but the version file could not be written afterwards
};

struct UndoOutcome {
  int64_t undone = 0;    // the entry given back
  int64_t recorded = 0;  // the entry the undo was recorded as
};

// Gives back the tables as they were before entry number (none: the last entry) of the working
// store's history and saves them, recorded as entry "undo N". s must hold the working store's
// tables as loaded under the workspace lock. Refused, changing nothing, unless the store's
// tables are still as entry N left them (the same digest: N is the last entry, or every later
// change was undone; an export in between does not count, see HistoryRecorder). Afterwards every
// phase-characteristic entry is marked as not exported and the import mark is set: an export is
// due. On a refusal or failure the store and s keep what they held, except for
// kVersionFileNotWritten.
platform::Result<UndoOutcome, UndoFault> UndoChange(AntCorrState& s, std::optional<int64_t> number);

}  // namespace model
