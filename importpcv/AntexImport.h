// The import of receiver-antenna calibrations of an ANTEX 1.4 file: each calibration becomes
// a phase-characteristic entry exactly as a phase-characteristic file would give it (offsets
// north, east and up and the variations at the elevations 0 to 90 degrees in steps of 5, in
// millimetres, G01 as L1 and G02 as L2), and the entries are then merged into the antennas as
// the import of a phase-characteristic file merges them.
#pragma once

#include <string>
#include <vector>

#include "importpcv/AntexReader.h"
#include "importpcv/ImportResult.h"
#include "importpcv/ImportWarning.h"
#include "model/AntCorrState.h"
#include "model/Records.h"

namespace importpcv {

// The entries an ANTEX file gives, and what it left out.
struct AntexEntries {
  std::vector<model::JsimPcvRecord> entries;  // in file order, numbered from 1, marks 0
  std::vector<ImportWarning> warnings;        // the reader's, then the conversion's
};

// The receiver antennas of file as entries, one per antenna type (the 20-character name):
// without names the type mean (blank serial number) of each type; with names the type means of
// the types named and the calibrations of the serial numbers named. An individual calibration
// is imported only where its serial number is named, and then it is its type's entry (every
// antenna of the type takes it), before the type mean; of two calibrations that qualify alike
// the first in the file is taken.
//
// An entry's name is the type, its maker code the type's first three characters, its
// description the calibration's method and agency and, for an individual calibration, "S/N"
// and the serial number (the method and agency cut so that the serial number fits whole), its
// source code ATX (ATR when the file's variations are relative, PCV TYPE R), its number the
// count of antennas calibrated (255 when more, with a warning), its version the calibration
// date as YYYYMMDD. Variations: the NOAZI row, and where a frequency also has azimuth rows
// they are left out (with a warning); only a frequency without a NOAZI row takes the mean of
// its azimuth rows per zenith (with a warning). A grid other than 0 to 90 degrees in steps of
// 5 is taken at its 5-degree steps or interpolated linearly between its own, and an elevation
// beyond it takes the value of its nearest end (with a warning). Every number is kept to
// hundredths of a millimetre, as the format states them, so that an export of the entry
// writes it as it is. Left out with a warning each: satellite antennas (with names, those
// named) and frequencies other than G01 and G02 (counted), antennas without G01 or G02,
// individual calibrations not named, a second calibration of a type, and names that name no
// receiver antenna.
AntexEntries AntexToEntries(const AntexFile& file, const std::vector<std::string>& names);

// The command line's import: reads the ANTEX file at path, converts it (names as above), puts
// the entries into the entry table as the reading of a phase-characteristic file would (an
// entry of the same 20-byte name is replaced, other installed entries stay, slot 3 is kept),
// links, merges, marks and saves as the import of a phase-characteristic file does, except
// that the antennas there were keep their detailed names (detailName: an entry of an ANTEX
// file describes the calibration, not the antenna) and new antennas take their type as it. Gives
// its report (warnings of the reading and the conversion first; entriesRead and antennasUpdated
// count the file's entries and the antennas that took one of them). Fails with kUnreadable when the
// file cannot be read or gives no entry (nothing changed; the message names the file and
// why), with kNotSaved when the store could not be saved. With kDryRun nothing is saved.
ImportResult ImportAntexSilent(model::AntCorrState& s, const std::string& path,
                               const std::vector<std::string>& names,
                               ImportMode mode = ImportMode::kSave);

}  // namespace importpcv
