// Loading the antenna tables from the record store and saving them back, the restore to the
// data as installed, and the import and export marks; with the version file GpsAntenna.imd
// that repeats the installed versions for the suite's other programs.
#pragma once

#include <cstdint>
#include <string>

#include "model/AntCorrState.h"
#include "platform/Result.h"

namespace model {

std::string WorkingStorePath(const host::Workspace& ws);   // CommonData/GpsAntenna.mdb
std::string PristineStorePath(const host::Workspace& ws);  // SystemData/SysJkn/GpsAntenna.mdb
std::string VersionFilePath(const host::Workspace& ws);    // CommonData/GpsAntenna.imd

// What a load may write besides the tables: the window and the changing commands rewrite the
// version file from the store, the read-only commands write nothing in the workspace.
enum class LoadMode { RewriteVersionFile, WriteNothing };

// Which store a load reads.
enum class StoreSource {
  Working,   // the working store, into empty tables
  Pristine,  // the data as installed, after emptying the arrays
};

// A load or reload that succeeded. strWarning: why the version file could not be rewritten
// (the tables are loaded all the same); empty when it was, or was not to be written.
struct StoreLoad {
  std::string strWarning;
};

// Why a save (of the tables, the export marks or a restore) failed; the message says it in
// full. NotSaved: the store keeps what it held. StoreMoved: another program saved in between
// and nothing was written (storeMoved is set). VersionFileNotWritten: the store took
// everything and only the version file after it failed (dirty is then 0).
enum class SaveFault { NotSaved, StoreMoved, VersionFileNotWritten };

// Fills the tables from the store source names. The store is read in one read transaction, so
// the tables come from one save. Rewrites the version file (unless mode is WriteNothing) and
// refreshes slots 5-7 from the vendor ini files, which is why InitConfigPaths must have run on
// s first: without it the load refuses, saying so, and leaves s as it was. A load of the
// working store takes its generation into storeGeneration (the pristine data set it to -1).
// A store that is missing, locked past the busy time-out, not a store or holding a record of
// the wrong size gives a failure naming it; the tables are then left empty and loadFailed
// forbids saving until a load succeeds. storeDamaged is set when it was the working store,
// there but damaged (not a store, or a record of the wrong size): what a restore repairs.
platform::Result<StoreLoad> LoadStore(AntCorrState& s, StoreSource source,
                                      LoadMode mode = LoadMode::RewriteVersionFile);

// Writes what dirty marks to the working store in one transaction, and the version file.
// The transaction first checks that the store's generation is still storeGeneration (when
// that is not -1) and advances it. When another program saved in between, nothing is written,
// storeMoved is set and the result says to reload. On any failure before the commit the
// store keeps its previous content, dirty stays as it was and the result names the store
// and the cause. When only the version file cannot be written after the commit, the result is a
// failure whose message says the data were saved, and dirty is 0. operation names the
// caller and is not stored. When s.changeNotes holds notes, the same transaction records them
// as one history entry (History.h) and keeps the last ReadHistoryKeep entries; a history that
// cannot be written fails the save (NotSaved). The codes are those of SaveFault.
platform::Result<void, SaveFault> SaveStore(AntCorrState& s, const char* operation);

// A restore that succeeded. strBackupPath: the second name the damaged store was kept under,
// empty when nothing was kept. strNote: what became of a working store that could not be
// loaded, or why the version file could not be rewritten by the load; empty otherwise.
struct RestoreOutcome {
  std::string strBackupPath;
  std::string strNote;
};

// Back to the data as installed: LoadStore(Pristine), the table in name order, everything dirty,
// then the save
// into the working store, which need not load: a working store that is missing or cannot be
// loaded (not a store, damaged, a record of the wrong size) is replaced by a new one holding
// the pristine tables and its own vendor catalogue when that can still be read (else the
// pristine one). The damaged file keeps a second name beside it, <store>.damaged-YYYYmmdd-HHMMSS
// (never replacing an earlier one), which the value names and its note tells. A store busy in
// another program is not replaced: the result is a failure (NotSaved). On failure the working
// store is as it was, except for VersionFileNotWritten (see SaveFault).
// The history entry records note; an empty note records "restore" with the pristine store as
// the file read. A rebuilt store's history begins with that entry, which cannot be undone.
platform::Result<RestoreOutcome, SaveFault> RestoreStore(AntCorrState& s, ChangeNote note = {});

// After the working store was replaced from outside: empty the arrays, LoadStore(Working), the
// table in name order. The window refills its list afterwards.
platform::Result<StoreLoad> ReloadStore(AntCorrState& s);

// The working store as it stands now: its generation (the value a load takes into
// storeGeneration) and the file holding it, so that a store another program replaced with a
// file of its own is told apart even where the generations agree.
struct StoreStamp {
  int64_t generation = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const StoreStamp&) const = default;
};

// Reads the working store's stamp without changing anything: what a window compares to learn
// whether another program saved since its load. Fails, naming the store and the cause, when
// it cannot be read.
platform::Result<StoreStamp> ReadStoreStamp(const host::Workspace& ws);

// Sets slot 8 to the PCV import mark; the caller saves afterwards.
void MarkPcvImport(AntCorrState& s);

// After a finished export: when an import of this format was made (slot 8 version "2"), sets
// slot 9 and adds the export mark to the store and the version file. Otherwise does nothing.
// The codes are those of SaveFault.
platform::Result<void, SaveFault> MarkPcvExport(AntCorrState& s);

// After an export whose files were delivered: writes the phase-characteristic entries with
// their exported marks and, when bMarkExport, what MarkPcvExport adds, in one transaction,
// so that the store never holds the one without the other; then the version file. dirty
// is left to the caller. On failure the store keeps what it held and the result names it,
// except for VersionFileNotWritten (see SaveFault).
platform::Result<void, SaveFault> SavePcvExportMarks(AntCorrState& s, bool bMarkExport);

// Reads a vendor ini Version (section, key Version, default "?") and, unless it starts with
// "?", stores it in slot.version cut at its first capital J and to 14 characters.
void ReadIniVersionInto(const std::string& iniPath, const char* section, VersionSlot& slot);

}  // namespace model
