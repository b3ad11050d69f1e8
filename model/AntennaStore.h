// Loading the antenna tables from the record store and saving them back, the restore to the
// data as installed, and the import and export marks; with the version file GpsAntenna.imd
// that repeats the installed versions for the suite's other programs.
#pragma once

#include <string>

#include "model/AntCorrState.h"
#include "model/OpResult.h"

namespace model {

std::string WorkingStorePath(const host::Workspace& ws);   // CommonData/GpsAntenna.mdb
std::string PristineStorePath(const host::Workspace& ws);  // SystemData/SysJkn/GpsAntenna.mdb
std::string VersionFilePath(const host::Workspace& ws);    // CommonData/GpsAntenna.imd

// What a load may write besides the tables: the window and the changing commands rewrite the
// version file from the store, the read-only commands write nothing in the workspace.
enum class LoadMode { RewriteVersionFile, WriteNothing };

// Fills the tables: reset 0 from the working store into empty tables, reset non-zero from the
// pristine store after emptying the arrays. The store is read in one read transaction, so the
// tables come from one save. Rewrites the version file (unless mode is WriteNothing) and
// refreshes slots 5-7 from the vendor ini files. A load of the working store takes its
// generation into m_nStoreGeneration (the pristine data set it to -1). A store that is missing,
// locked past the busy time-out, not a store or holding a record of the wrong size gives a
// failure naming it; the tables are then left empty and m_bLoadFailed forbids saving until a
// load succeeds.
OpResult LoadStore(AntCorrState& s, int reset, LoadMode mode = LoadMode::RewriteVersionFile);

// Writes what m_dwDirty marks to the working store in one transaction, and the version file.
// The transaction first checks that the store's generation is still m_nStoreGeneration (when
// that is not -1) and advances it. When another program saved in between, nothing is written,
// m_bStoreMoved is set and the result says to reload. On any failure before the commit the
// store keeps its previous content, m_dwDirty stays as it was and the result names the store
// and the cause. When only the version file cannot be written after the commit, the result is a
// failure whose message says the data were saved, and m_dwDirty is 0. operation names the
// caller and is not stored.
OpResult SaveStore(AntCorrState& s, const char* operation);

// Back to the data as installed: LoadStore(1), list refill, everything dirty, then the save
// into the working store, which need not load: a working store that is missing or cannot be
// loaded (not a store, damaged, a record of the wrong size) is replaced by a new one holding
// the pristine tables and its own vendor catalogue when that can still be read (else the
// pristine one). The damaged file keeps a second name beside it, <store>.damaged-YYYYmmdd-HHMMSS
// (never replacing an earlier one), in *backupPath (optional; empty when nothing was kept),
// and the result's message on success says so. A store busy in another program is not
// replaced: the result is a failure. On failure the working store is as it was.
OpResult RestoreStore(AntCorrState& s, std::string* backupPath = nullptr);

// After the working store was replaced from outside: empty the arrays, LoadStore(0), refill.
OpResult ReloadStore(AntCorrState& s);

// Sets slot 8 to the PCV import mark; the caller saves afterwards.
void MarkPcvImport(AntCorrState& s);

// After a finished export: when an import of this format was made (slot 8 version "2"), sets
// slot 9 and adds the export mark to the store and the version file. Otherwise does nothing.
OpResult MarkPcvExport(AntCorrState& s);

// After an export whose files were delivered: writes the phase-characteristic entries with
// their exported marks and, when bMarkExport, what MarkPcvExport adds, in one transaction,
// so that the store never holds the one without the other; then the version file. m_dwDirty
// is left to the caller. On failure the store keeps what it held and the result names it.
OpResult SavePcvExportMarks(AntCorrState& s, bool bMarkExport);

// Reads a vendor ini Version (section, key Version, default "?") and, unless it starts with
// "?", stores it in slot.version cut at its first capital J and to 14 characters.
void ReadIniVersionInto(const std::string& iniPath, const char* section, VersionSlot& slot);

}  // namespace model
