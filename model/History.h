// The history of changes to the antenna data: one entry per recorded save (when, which
// command, the file it read, the data versions before and after) with what it takes to give
// the tables back as they were before it: a copy of the store's antenna, link, entry and
// version records as the save found them. It lives in tables of its own in the working store
// ("history", "history_records"), written in the save's own transaction, so that a store holds
// a change exactly when its history holds the entry; the record table stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Workspace.h"
#include "model/AntennaTables.h"
#include "model/ChangeNote.h"
#include "platform/Result.h"

namespace model {

class RecordStore;

// How many entries the history keeps unless AntCorrCfg.ini [History] Keep says otherwise.
inline constexpr int kDefaultHistoryKeep = 50;
inline constexpr int kMaxHistoryKeep = 1000;

// [History] Keep of AntCorrCfg.ini: a whole number from 1 to kMaxHistoryKeep; a missing file
// or key, or any other value, gives kDefaultHistoryKeep.
int ReadHistoryKeep(const host::Workspace& ws);

// The installed data versions an entry names (UTF-8; empty: none installed).
struct DataVersions {
  std::string antennaData;  // slot 1
  std::string jsim;         // slot 3, the file's version without its date of issue
  std::string update;       // slot 4
};

struct HistoryEntry {
  int64_t number = 0;  // 1, 2, ... in the order of the saves; never used twice
  std::string when;    // UTC, "YYYY-mm-ddTHH:MM:SSZ"
  std::string command;
  std::optional<FileIdentity> file;
  DataVersions before;
  DataVersions after;
  int64_t undoes = 0;       // the entry an undo gave back, 0 for other changes
  bool undoable = false;    // the tables before it are kept (not for a rebuilt store)
  std::string tablesAfter;  // digest of the tables as the entry left them (TablesDigest)
};

// The entries of the working store, oldest first. A store without history tables gives none;
// a store that cannot be opened is a failure naming it.
platform::Result<std::vector<HistoryEntry>> ReadHistory(const std::string& storePath);

// Writes one entry inside a save's transaction on store: Begin before the save writes its
// records, Finish after. Either false leaves store.Error() untouched and the reason in Error();
// the caller then rolls the transaction back.
class HistoryRecorder {
 public:
  explicit HistoryRecorder(RecordStore& store) : store_(store) {}

  // Creates the history tables when the store has none, adds the entry made of notes (their
  // commands joined by ", ", the last file named) with the versions the store holds now and,
  // when bSnapshot, a copy of its records but the vendor catalogue's.
  bool Begin(const std::vector<ChangeNote>& notes, bool bSnapshot);
  // The versions and the digest of the tables as the save wrote them, then the oldest entries
  // beyond keep are dropped with their copies.
  bool Finish(int keep);

  // For a save that records no entry (the export's, which brings the vendor's antennas and
  // the antenna data version up to date, what every later export does again): the entries
  // that left the tables as this save finds them take the tables as it leaves them, so that
  // an export does not stand in the way of an undo. Begin before the save writes, Finish
  // after; a store without history tables costs nothing.
  bool BeginCarryOver();
  bool FinishCarryOver();

  const std::string& Error() const { return error_; }

 private:
  // Takes the failure of what (a text marked with N_) with the store's own error.
  bool Fail(const char* what);

  RecordStore& store_;
  int64_t number_ = 0;
  std::string carriedFrom_;  // the digest before a carried-over save; empty: nothing to carry
  std::string error_;
};

// A digest of the antenna, link, entry and version records the store holds, the same however
// a save ordered them; it leaves out the export's bookkeeping (each entry's exported mark, the
// import and export mark records, the antennas' list row and link flag), which an export and
// an undo rewrite without changing the data. Empty, with store's Error(), when the records cannot
// be read.
std::string TablesDigest(RecordStore& store);

// Fills t's antennas, links, entries and version slots from the copy kept with
// entry number (the arrays are emptied first). False when none is kept or it cannot be read.
bool ReadHistorySnapshot(RecordStore& store, int64_t number, AntennaTables& t);

}  // namespace model
