// A calibration of an ANTEX file kept whole beside the phase-characteristic entry it made or
// belongs to: every frequency with its offsets, NOAZI row and azimuth rows, the grid, and the
// records of the calibration that the entry cannot hold (serial number, method, agency,
// validity, SINEX code, comments). The entry keeps only what the office software reads; an
// export in the exchange format writes the kept calibration as it was read.
#pragma once

#include <string>
#include <vector>

#include "model/Records.h"

namespace model {

struct KeptFrequency {
  std::string code;                       // "G01", "G02", "R01", ...
  double north = 0, east = 0, up = 0;     // millimetres
  std::vector<double> noazi;              // one per zenith of the grid; empty when none
  std::vector<double> azimuths;           // degrees, one per azimuth row
  std::vector<std::vector<double>> rows;  // each one value per zenith of the grid
};

struct KeptCalibration {
  // The 20-byte name of the entry (its text up to the first zero byte), and the entry as the
  // import saved it (EntryPrint): a kept calibration belongs to the entry only while the entry
  // is still the one it made, not after another import replaced it.
  std::string entryName;
  std::string entryPrint;
  bool isEntry = false;  // the calibration the entry was made of (else another of its type)
  int position = 0;      // its place among the calibrations of its file
  char pcvType = 'A';    // the file's PCV TYPE: A absolute, R relative to refAntenna
  std::string refAntenna;
  std::string type;    // TYPE / SERIAL NO columns 1-20
  std::string serial;  // columns 21-40; empty for a type mean
  std::string method, agency;
  int calibrated = 0;  // the number of antennas calibrated
  std::string date;    // DD-MON-YY as written
  double dazi = 0;     // azimuth step; 0 when there are NOAZI rows only
  double zen1 = 0, zen2 = 0, dzen = 0;
  std::string validFrom, validUntil;  // columns 1-43 as written; empty when none
  std::string sinexCode;
  std::vector<std::string> comments;
  std::vector<KeptFrequency> frequencies;

  int ZenithCount() const;
  // Whether a frequency holds azimuth rows.
  bool HasAzimuthRows() const;
};

// What of an entry a kept calibration is checked against: the entry's bytes after its number
// in the table and its exported mark, which an export and a renumbering change.
std::string EntryPrint(const JsimPcvRecord& entry);

// The kept calibrations that belong to entry as it is now, in their files' order.
std::vector<const KeptCalibration*> CalibrationsOfEntry(const std::vector<KeptCalibration>& kept,
                                                        const JsimPcvRecord& entry);

// The one that the entry was made of, or nullptr.
const KeptCalibration* EntryCalibration(const std::vector<KeptCalibration>& kept,
                                        const JsimPcvRecord& entry);

}  // namespace model
