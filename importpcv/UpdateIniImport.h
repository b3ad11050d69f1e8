// The antenna update file (Update.ini): its antennas, named through the group sections, enter
// the antenna table as new antennas or as updates of existing ones; with the whole import on a
// path of the online update and the command line. It shows nothing: the window asks and tells
// around these steps.
//
// The file: [AntDatabaseInfo] Version; [AntennaGroup] keys Group* naming group sections whose
// names begin with "Update"; in each group section keys Ant* naming antenna sections (the
// value up to its first comma); in each antenna section the vendor antenna keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importpcv/ImportResult.h"
#include "importpcv/ImportState.h"
#include "importpcv/ImportWarning.h"
#include "model/AntCorrState.h"
#include "platform/Result.h"

namespace importpcv {

// Reads one measurement-position value "radius,height,slope,name" (metres) into position:
// the pieces before the first three commas are the numbers, the text after the last comma,
// when not empty, is the name (see PositionName), pieces in between are ignored. Numbers
// without a piece keep their values. Pieces of any length are read whole; the name is cut to
// 32 bytes at a character boundary. Returns false when the name had to be cut.
bool ReadMeasurePosition(std::string_view value, model::MeasurePosition& position);

// One antenna section of an update file, as read; nothing of it is in a table yet.
struct UpdateIniSection {
  std::string name;  // the section's name (CP932)
  int16_t type = 0;  // its Type
  // The values (CP932) of the vendor keys by index (1 Name ... 18 GraphicsFile), as the vendor
  // keys read them; empty for a key the section lacks. Key 8, RINEXName, is always there.
  std::optional<std::string> keys[19];
};

// What one antenna update file holds, as read.
struct UpdateIniFile {
  // The [AntDatabaseInfo] Version cut at its first capital J; empty when it is missing or
  // begins with "?". Slot 4 takes its first 14 characters.
  std::string version;
  // The antenna sections named through the groups, once each, in the order of their first
  // mention; sections without Type or RINEXName, or with a Type outside 16 bits, are left out.
  std::vector<UpdateIniSection> sections;
  // Each naming the file and the section: the sections left out, values cut to their fields
  // and numbers outside their fields' ranges (which leave the fields unchanged).
  std::vector<ImportWarning> warnings;
};

// Reads the file at path. Fails (naming the file and the cause, UTF-8) when it is missing, is
// no regular file, holds more than kMaxUpdateIniBytes or cannot be read to its end. Touches no
// table.
platform::Result<UpdateIniFile> ReadUpdateIni(const std::string& path);

// ReadUpdateIni on the file's content already in memory, which always reads; path only names
// the file in the warnings. Content of 4 GiB or more is not read (no antenna, a warning says
// why); ReadUpdateIni never gives such a file.
UpdateIniFile ReadUpdateIniBytes(const std::string& path, std::string_view bytes);

// Whether an import may take a file that was read: it fails (naming the file, the first line
// it could not read when there is one, and the reason, UTF-8) when the file holds neither its
// version ([AntDatabaseInfo] Version) nor an antenna section that was read, as a page of an
// error or a log-in that stands where the file should: taking it would only clear the update
// version. A file with either of the two may be taken.
platform::Result<> CheckUpdateIni(const std::string& path, const UpdateIniFile& file);

// Puts a file that was read into the tables: version slot 4 (name "Update.ini", the version;
// dirty value 4), then each section in turn (dirty value 1). A section's antenna is
// the first record whose type equals its Type, or whose type is 20000 or more and whose name
// equals its RINEXName; else it is appended. Its keys overwrite the fields they name (a new
// antenna's detailed name starts from its Name); the catalogue record of its type, when there
// is one, gives the name and the table versions. Gives entriesRead (the sections),
// antennasAdded, antennasUpdated and the file's warnings.
ImportReport ApplyUpdateIni(UpdateIniFile file, model::AntennaTables& t);

// What the reading of file gave (its sections, its warnings), for the report of an import
// that refused it.
ImportReport ReadReport(const UpdateIniFile& file);

// What an import does once a file is in the tables (ApplyUpdateIni): links and, with kSave,
// saves the store as operation. Gives applied; fails with kNotSaved (the report holding it)
// when the save fails. The antenna table stays in table order.
ImportResult LinkAndSave(model::AntCorrState& s, ImportReport applied, const char* operation,
                         ImportMode mode);

// The import of the online update and the command line: records path in
// st.updateIniPath, reads it, puts it into the tables, links, saves; the antenna table
// stays in table order; shows nothing. Gives the report (status kFinished). Fails with kUnreadable
// when nothing changed; with kRefused (the report holding what was read) when CheckUpdateIni
// refuses the file and nothing changed; with kNotSaved (the failure's report holding what was
// read) when the store could not be saved. With kDryRun the same, but nothing is saved or
// written (the tables in memory hold the merge, also of a file that is refused, whose report
// then holds the merge's counts); it never fails with kNotSaved.
ImportResult ImportUpdateIniSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                                   ImportMode mode = ImportMode::kSave);

// The same on a file that was read already (from path, which names it in the messages), as
// the online update reads its download before it resets the antenna data.
ImportResult ImportUpdateIniSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                                   UpdateIniFile file, ImportMode mode = ImportMode::kSave);

}  // namespace importpcv
