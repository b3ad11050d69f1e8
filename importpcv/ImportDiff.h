// What an import of a phase-characteristic file or an antenna update file would change in the
// installed data, told before anything is imported: the antennas the file adds, those it no
// longer holds, the entries that change (for phase-characteristic entries the largest change
// of a variation and the change of each offset per frequency) and how many stay as they are.
// Works on a file that was read and on the tables as loaded; changes neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "importpcv/JsimReader.h"
#include "importpcv/UpdateIniImport.h"
#include "model/AntennaTables.h"
#include "platform/Result.h"

namespace importpcv {

// Which kind of file a comparison read.
enum class DiffFileKind {
  kJsim,       // a phase-characteristic file: compared with the installed entries
  kUpdateIni,  // an antenna update file: compared with the antennas
};

// How one frequency of a changed phase-characteristic entry changes, in millimetres (new value
// less installed value), each rounded to 0.0001 mm so that values of two decimals subtract to
// what they read as.
struct FrequencyChange {
  double maxAbsPcv = 0;  // the largest |change| of the 19 variations (0 to 90 degrees)
  double north = 0;
  double east = 0;
  double up = 0;
};

// One entry (or antenna) that the file changes.
struct DiffChange {
  std::string name;                 // the 20-byte name without trailing blanks, UTF-8
  std::vector<std::string> fields;  // the text fields that change (e.g. "version"), in order
  FrequencyChange l1;               // kJsim only
  FrequencyChange l2;               // kJsim only
};

struct ImportDiff {
  DiffFileKind kind = DiffFileKind::kJsim;
  std::vector<std::string> added;    // names the file brings that are not installed, in file order
  std::vector<std::string> removed;  // installed names the file no longer holds, in table order
  std::vector<DiffChange> changed;   // in file order
  int unchanged = 0;
  std::vector<ImportWarning> warnings;  // what the reading of the file said
};

// The file's entries against the installed entry table, matched by their 20-byte names (the
// first entry of a name on either side): an entry changes when one of its numbers or one of
// its texts (maker code, description, source code, number, version) differs.
ImportDiff DiffJsimFile(const JsimFile& file, const model::AntennaTables& t);

// The file's antenna sections against the antennas, found as the import finds them: a section
// adds an antenna when the import would append one, changes one when the import would change
// any of its fields (named as the store dump names them), and leaves it unchanged otherwise.
// An update file names only what it changes, so it removes nothing.
ImportDiff DiffUpdateIni(const UpdateIniFile& file, const model::AntennaTables& t);

// Reads the file at path, tells from its name and content which kind it is (line 1 holding
// FILE=, VERSION= and LAST_UPDATE=: a phase-characteristic file; a name ending in .ini or a
// first line that opens a section: an antenna update file) and compares it. Fails, naming the
// file and why, when it cannot be read, is neither kind or, as a phase-characteristic file,
// cannot be read by its reader. A file that the import refuses (CheckJsimFile, CheckUpdateIni)
// is compared all the same, with a last warning saying why the import refuses it.
platform::Result<ImportDiff> DiffImportFile(const std::string& path, const model::AntennaTables& t);

// The comparison as the user reads it, one text a line (UTF-8): what path is compared with, the
// names added and removed with their counts, the number changed followed by one line per
// changed entry (per frequency the largest |dPCV| and dN, dE, dU in mm, two decimals, then the
// text fields that change), and the number unchanged. The warnings are not part of it.
// itemsShown bounds each list for a message box, where thousands of names would not be read:
// past it a list names no more and says how many it left out ("A, B, ... and 50 more"; "  ...
// and 50 more changed"). The command line leaves it unbounded.
inline constexpr size_t kDiffItemsInBox = 100;
std::vector<std::string> DiffSummaryLines(const std::string& path, const ImportDiff& d,
                                          size_t itemsShown = SIZE_MAX);

}  // namespace importpcv
