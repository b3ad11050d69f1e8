// The import of receiver-antenna calibrations of an ANTEX 1.4 file: each calibration becomes
// a phase-characteristic entry exactly as a phase-characteristic file would give it (offsets
// north, east and up and the variations at the elevations 0 to 90 degrees in steps of 5, in
// millimetres, G01 as L1 and G02 as L2), and the entries are then merged into the antennas as
// the import of a phase-characteristic file merges them.
#pragma once

#include <string>
#include <vector>

#include "import/AntexReader.h"
#include "import/ImportResult.h"
#include "import/ImportWarning.h"
#include "model/AntCorrState.h"
#include "model/Records.h"

namespace importpcv {

// The entries an ANTEX file gives, and what it left out.
struct AntexEntries {
  std::vector<model::JsimPcvRecord> entries;  // in file order, numbered from 1, marks 0
  std::vector<ImportWarning> warnings;        // the reader's, then the conversion's
};

// The receiver antennas of file (all, or those whose type or serial number is one of names)
// as entries. An entry's name is the antenna's type (20 characters), its maker code the
// type's first three characters, its description the calibration's method, agency and serial
// number, its source code "ATX", its number the count of antennas calibrated, its version the
// calibration date as YYYYMMDD. Variations: the NOAZI row, or when the antenna has azimuth
// rows their mean per zenith (with a warning); a grid other than 0 to 90 degrees in steps of
// 5 is interpolated linearly (with a warning), an elevation beyond the grid takes the value
// of its nearest end. Left out with a warning each: satellite antennas and frequencies other
// than G01 and G02 (counted), antennas without G01 or G02, a second calibration of one type
// (the first is taken), and names that name no antenna.
AntexEntries AntexToEntries(const AntexFile& file, const std::vector<std::string>& names);

// The command line's import: reads the ANTEX file at path, converts it (names as above), puts
// the entries into the entry table as the reading of a phase-characteristic file would (an
// entry of the same 20-byte name is replaced, other installed entries stay, slot 3 is kept),
// links, merges, marks and saves as the import of a phase-characteristic file does. Gives its
// report (warnings of the reading and the conversion first; entriesRead and antennasUpdated
// count the file's entries and the antennas that took one of them). Fails with kUnreadable when the
// file cannot be read or gives no entry (nothing changed; the message names the file and
// why), with kNotSaved when the store could not be saved. With kDryRun nothing is saved.
ImportResult ImportAntexSilent(model::AntCorrState& s, const std::string& path,
                               const std::vector<std::string>& names,
                               ImportMode mode = ImportMode::kSave);

}  // namespace importpcv
