// Everything the main window owns while it lives: the antenna tables and slots, the vendor
// configuration paths and the workspace. A plain object, shared by the window, the command
// line and the tests; it holds no view: operations change it and the window refills its list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Workspace.h"
#include "model/AntennaTables.h"
#include "model/ChangeNote.h"
#include "model/KeptCalibration.h"

namespace model {

// The vendor's folders and the files formed from them; each a zero-terminated field of 128
// bytes. Empty until the folders were found.
struct ConfigPaths {
  char configDir[128] = {};
  char customDir[128] = {};
  char antennaIni[128] = {};
  char receiverIni[128] = {};
  char customAntennaIni[128] = {};
  char stageDir[128] = {};
  char stageAntennaIni[128] = {};
  int legacyOs = 0;       // 1: the export writes straight into the custom folder
  int vendorPresent = 0;  // 1 once the folders were found and the paths formed
  // Set by InitConfigPaths, found or not: a load reads slots 5-7 from the paths above and
  // refuses to run before the search.
  bool foldersSearched = false;
};

// The order an operation leaves the antenna table in, and so the rows of a list that shows it.
enum class ListOrder {
  kTableOrder = 0,  // as the operation left the records
  kByName = 1,      // sorted by name (SortAntennasByName)
};

struct AntCorrState : AntennaTables, ConfigPaths {
  host::Workspace ws;
  // Set when the last load could not read its store: the tables then do not show the stored
  // data, so no save may replace the store with them.
  bool loadFailed = false;
  std::string loadError;
  // Set with loadFailed when the working store is there but damaged (no database, no record
  // table, unreadable pages, a record of the wrong size), which a restore repairs.
  bool storeDamaged = false;
  // The working store's generation as of the last load or save of these tables; -1 when they
  // did not come from the working store (none loaded yet, or the pristine data), and a save
  // then checks nothing. A save refuses to run when the store's generation has moved since.
  int64_t storeGeneration = -1;
  // Set when the last save was refused because another program saved the working store after
  // these tables were loaded: the window offers to reload. Cleared by a load and by a save.
  bool storeMoved = false;
  // Calibrations of an ANTEX import that the next save keeps in the store, in its transaction;
  // emptied once saved.
  std::vector<KeptCalibration> keptToSave;
  // The changes made to the tables since they were loaded or saved, as the commands noted
  // them: the next save records them as one history entry in its transaction and clears them;
  // a load clears them. None: the save records no entry (the export's own saves).
  std::vector<ChangeNote> changeNotes;
};

}  // namespace model
