// The import of a phase-characteristic file into the antenna tables: the merge that gives
// every linked entry an antenna (an existing one or a new one, completed from the vendor
// catalogue and numbered), and the whole import on a path of the online update and the
// command line. It shows nothing: the window asks and tells around these steps.
#pragma once

#include <string>

#include "importpcv/ImportResult.h"
#include "importpcv/ImportState.h"
#include "importpcv/JsimReader.h"
#include "model/AntCorrState.h"

namespace importpcv {

// First type numbers (each taken after one increment) of new antennas that the catalogue
// does not number: the ordinary counter starts at the largest type in the table but at least
// here; the counter of the maker code K-V starts here at every merge.
inline constexpr int kFirstOrdinaryType = 10000;
inline constexpr int kFirstKvType = 20000;

// Fills a 33-byte manufacturer field from a three-letter maker code: the name of a known code
// (LEI Leica, K-V Korvane, NGP Nippon GPS Sol., PTX Pentax, SOK Sokkia, TOP Topcon, GSI GSI,
// KOI Koizumi, AER Aerosense, SEP Septentrio), else the code itself.
void MakerName(const char* code, char (&manufacturer)[33]);

// Fills the 33-byte pcvTable field with the phase-table file name of an entry name: "/" and
// "." left out, blanks written as "_", then ".pcv" ("ABC 1.0/X" gives "ABC_10X.pcv"). The name
// can never leave the folder it is written to.
void MakePcvFileName(const char* jsimName, char (&pcvTable)[33]);

// Whether an import may take a file that was read: it fails (naming the file, the line and the
// reason, UTF-8) where taking it would remove what the file holds but was never read, because
// the reading stopped at a line too long before entries that the rest of the file holds, or
// where the file holds no entry at all, so that taking it would empty the entry table. A
// reading that stopped after the last entry may be taken (its warning says where).
platform::Result<> CheckJsimFile(const std::string& path, const JsimFile& file);

// Puts a file that was read into the tables: the entry table is replaced by the file's entries
// (also by none), slot 3 takes the header's kind, name and version, every entry whose 20-byte
// name has no link gets a new link (type 0, no antenna name) at the end of the link table, and
// the export marks of the previous entries are carried over by name when the version is
// unchanged. Sets value 4 in dirty, and value 2 when a link was added. Gives entriesRead,
// linksAdded, stoppedAtLine and the file's warnings.
ImportReport ApplyJsimFile(JsimFile file, model::AntennaTables& t);

// Brings the entries into the antennas through the links, in link order: a link whose type
// names an antenna (same type and 20-byte name) gives that antenna the entry's phase table; a
// link without one gets a new antenna, completed from the catalogue and numbered. New numbers
// are never numbers an antenna already has: a counter that passes 32767 goes on with the free
// numbers from the start of its range (10001 or 20001 on); only when its whole range is in use
// does the entry get no antenna, with a warning. Adds to result's antennasAdded,
// antennasUpdated and warnings.
void MergeJsimEntries(model::AntennaTables& t, ImportReport& result);

// What an import does once a file's entries are in the tables (ApplyJsimFile): links, merges,
// sets the import mark and, with kSave, saves the store as operation. Gives applied with the
// merge's counts and warnings added; fails with kNotSaved (the report holding them) when the
// save fails. The antenna table is left in merge order (new antennas at its end).
ImportResult LinkMergeSave(model::AntCorrState& s, ImportReport applied, const char* operation,
                           ImportMode mode);

// The last part of LinkMergeSave, after the merge: sets the import mark and, with kSave, saves
// the store as operation. Gives merged; fails with kNotSaved (the report holding it) when the
// save fails.
ImportResult MarkAndSave(model::AntCorrState& s, ImportReport merged, const char* operation,
                         ImportMode mode);

// What the reading of file gave (its entries, where it stopped, its warnings), for the report
// of an import that refused it.
ImportReport ReadReport(const JsimFile& file);

// The import of the online update and the command line: records path in
// st.pcvFilePath, reads it, links, merges, marks and saves, then puts the antenna table in
// name order (as the window's import leaves it); shows nothing. Gives the report (status
// kFinished). Fails with kUnreadable when the file could not be read and nothing changed; with
// kRefused (the failure's report holding what was read) when CheckJsimFile refuses the file and
// nothing changed; with kNotSaved (the failure's report holding what was read) when the tables were
// changed in memory but the store could not be saved (message says why). With kDryRun the
// same, but nothing is saved or written (the tables in memory hold the merge, also of a file
// that is refused, whose report then holds the merge's counts); it never fails with kNotSaved.
ImportResult ImportJsimSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                              ImportMode mode = ImportMode::kSave);

// The same on a file that was read already (from path, which names it in the messages), as
// the online update reads its download before it resets the antenna data.
ImportResult ImportJsimSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                              JsimFile file, ImportMode mode = ImportMode::kSave);

}  // namespace importpcv
