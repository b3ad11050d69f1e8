// The reader of antenna calibration files in the ANTEX 1.4 exchange format: turns the file's
// bytes into its antennas (names, calibration record, grid, and per frequency the offsets and
// the variation rows) and touches no table; the ANTEX import turns them into
// phase-characteristic entries.
//
// The format: fixed-column records of 60 columns whose label stands in columns 61-80; a header
// up to END OF HEADER, then per antenna the records from START OF ANTENNA to END OF ANTENNA,
// per frequency from START OF FREQUENCY to END OF FREQUENCY the offsets (NORTH / EAST / UP,
// millimetres) and the variation rows: NOAZI (columns 4-8) and, when DAZI is above 0, one row
// per azimuth (its azimuth in columns 1-8), each holding one value of 8 columns per zenith
// from ZEN1 to ZEN2 in steps of DZEN (millimetres). One grid (DAZI, ZEN1 / ZEN2 / DZEN) holds
// for all frequencies of an antenna, so it stands before the first of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importpcv/ImportWarning.h"
#include "platform/Result.h"

namespace importpcv {

// The largest ANTEX file the import reads: the complete files of the analysis centres hold a
// few tens of megabytes.
inline constexpr uint64_t kMaxAntexFileBytes = uint64_t{128} << 20;

// One frequency of an antenna.
struct AntexFrequency {
  std::string code;  // "G01", "G02", "R01", ... (columns 4-6 of START OF FREQUENCY)
  int line = 0;      // the line of its START OF FREQUENCY
  double north = 0, east = 0, up = 0;  // millimetres
  std::vector<double> noazi;           // one per zenith of the antenna's grid; empty when none
  // When DAZI is above 0: the azimuth (degrees) and the values of each azimuth row, in order,
  // each row one value per zenith of the grid.
  std::vector<double> azimuths;
  std::vector<std::vector<double>> rows;
};

struct AntexAntenna {
  int line = 0;         // the line of its START OF ANTENNA
  std::string type;     // columns 1-20 of TYPE / SERIAL NO, trailing blanks removed
  std::string serial;   // columns 21-40, blanks on either side removed; empty for a type mean
  std::string svnCode;  // columns 41-50, set for satellite antennas only
  std::string method;   // METH / BY / # / DATE columns 1-20
  std::string agency;   // columns 21-40
  int calibrated = 0;   // columns 41-46: the number of antennas calibrated
  std::string date;     // columns 51-60, as written (DD-MON-YY)
  double dazi = 0;      // azimuth step in degrees; 0 when there are NOAZI rows only
  double zen1 = 0, zen2 = 0, dzen = 0;  // the zenith grid in degrees
  int gridLine = 0;                     // the line of its ZEN1 / ZEN2 / DZEN
  std::vector<AntexFrequency> frequencies;

  // A satellite antenna: an SVN code, or the type of a satellite block ("BLOCK IIA",
  // "GLONASS-M", "GALILEO-1", "BEIDOU-2M", "QZSS", "IRNSS-1IGSO", ...).
  bool IsSatellite() const;
  // The zeniths of the grid: ZEN1, ZEN1 + DZEN, ... up to ZEN2.
  int ZenithCount() const;
};

struct AntexFile {
  char system = ' ';       // ANTEX VERSION / SYST column 21
  char pcvType = ' ';      // PCV TYPE / REFANT column 1: A absolute, R relative
  std::string refAntenna;  // its columns 21-40: the reference antenna of relative variations
  std::vector<AntexAntenna> antennas;  // in file order, the ones read whole
  // Each naming the line: antennas left out because a record of theirs cannot be read, and
  // lines outside any antenna (a block without its START OF ANTENNA).
  std::vector<ImportWarning> warnings;
};

// Reads the file at path. Fails (naming the file and why, UTF-8) when it cannot be opened, is
// no regular file, holds more than kMaxAntexFileBytes, cannot be read to its end, or does not
// start with an ANTEX VERSION / SYST record of version 1.x followed by END OF HEADER. An
// antenna with an unreadable record is left out with a warning naming the line: a number that
// is none, a variation row with more or fewer values than its grid has zeniths, a grid that
// cannot be walked or that follows the first frequency, a record inside a frequency that
// belongs outside it, no END OF ANTENNA (the file ends inside the antenna). Lines between
// antennas other than blank lines and comments (a block whose START OF ANTENNA is missing) are
// passed over up to the next START OF ANTENNA with a warning naming the first of them. Every
// antenna given holds its grid and, per frequency, rows of exactly ZenithCount() values.
platform::Result<AntexFile> ReadAntexFile(const std::string& path);

// ReadAntexFile on content already in memory; path only names the file in the messages.
platform::Result<AntexFile> ReadAntexBytes(const std::string& path, std::string_view bytes);

}  // namespace importpcv
