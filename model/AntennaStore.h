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

// Fills the tables: reset 0 from the working store into empty tables, reset non-zero from the
// pristine store after emptying the arrays. Rewrites the version file and refreshes slots 5-7
// from the vendor ini files. A store that is missing, locked past the busy time-out, not a
// store or holding a record of the wrong size gives a failure naming it; the tables are then
// left empty and m_bLoadFailed forbids saving until a load succeeds.
OpResult LoadStore(AntCorrState& s, int reset);

// Writes what m_dwDirty marks to the working store in one transaction, and the version file.
// On failure the store keeps its previous content, m_dwDirty stays as it was and the result
// names the store and the cause. operation names the caller and is not stored.
OpResult SaveStore(AntCorrState& s, const char* operation);

// Back to the data as installed: LoadStore(1), list refill, everything dirty, SaveStore.
OpResult RestoreStore(AntCorrState& s);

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
