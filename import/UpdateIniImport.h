// The antenna update file (Update.ini): its antennas, named through the group sections, enter
// the antenna table as new antennas or as updates of existing ones; with the interactive
// command of the main window and the silent one of the online update.
//
// The file: [AntDatabaseInfo] Version; [AntennaGroup] keys Group* naming group sections whose
// names begin with "Update"; in each group section keys Ant* naming antenna sections (the
// value up to its first comma); in each antenna section the vendor antenna keys.
#pragma once

#include <string>
#include <string_view>

#include "host/FileDialog.h"
#include "host/MessageBox.h"
#include "import/ImportResult.h"
#include "import/ImportState.h"
#include "model/AntCorrState.h"

namespace importpcv {

// Reads one measurement-position value "radius,height,slope,name" (metres) into position:
// the pieces before the first three commas are the numbers, the text after the last comma,
// when not empty, is the name (see PositionName), pieces in between are ignored. Numbers
// without a piece keep their values. Pieces of any length are read whole; the name is cut to
// 32 bytes at a character boundary. Returns false when the name had to be cut.
bool ReadMeasurePosition(std::string_view value, model::MeasurePosition& position);

// Reads the file into the tables: version slot 4 (name "Update.ini", the Version cut at its
// first capital J and to 14 characters; m_dwDirty value 4), then each antenna section named
// through the groups, once, in the order of its first mention (m_dwDirty value 1). An antenna
// is the first record whose type equals the section's Type, or whose type is 20000 or more and
// whose name equals its RINEXName; else it is appended. Sections without Type or RINEXName are
// skipped with a warning. A file that is missing, is no regular file, holds more than
// kMaxUpdateIniBytes or cannot be read to its end fails (!ok, message naming the file and the
// cause) before anything changes.
ImportResult ReadUpdateIni(model::AntCorrState& s, const std::string& path);

// ReadUpdateIni on the file's content already in memory; path only names the file in the
// warnings. Always reads (fileRead).
ImportResult ReadUpdateIniBytes(model::AntCorrState& s, const std::string& path,
                                std::string_view bytes);

// Asks for the antenna update file. Returns 1 with its full path in st.m_strUpdateIniPath, 0
// when the user cancelled (the path is then empty).
int ChooseUpdateIni(ImportState& st, host::IFileDialog& dialog);

// The main window's command: file dialog, confirmation, read, link, save, completion message,
// list refill in table order. A file that cannot be read and a save that fails are shown with
// the stop icon. Returns what happened (cancelled when the user stopped it).
ImportResult ImportUpdateIni(model::AntCorrState& s, ImportState& st, host::IFileDialog& dialog,
                             host::IMessageBox& box);

// The silent import of the online update and the command line: reads path, links, saves,
// refills the list; shows nothing. !ok with fileRead false: nothing changed; !ok with fileRead
// true: the store could not be saved.
ImportResult ImportUpdateIniSilent(model::AntCorrState& s, ImportState& st,
                                   const std::string& path);

}  // namespace importpcv
