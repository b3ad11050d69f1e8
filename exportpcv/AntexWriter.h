// The writer of the phase-characteristic entries as an ANTEX 1.4 file, for software that reads
// antenna calibrations in that exchange format: one receiver antenna per entry, its offsets
// and its variations (NOAZI, zenith 0 to 90 degrees in steps of 5) on G01 (L1) and G02 (L2).
#pragma once

#include <string>
#include <vector>

#include "model/AntennaTables.h"
#include "model/Records.h"
#include "platform/Result.h"

namespace exportpcv {

// What the file cannot say truly of an entry, or of the file.
struct AntexNote {
  enum class Kind {
    kOther,               // of the file: said once
    kCalibrationNotKept,  // an ANTEX calibration's own records, which the tables do not keep
    kRelativeLeftOut,     // a relative calibration among absolute ones: not written
  };
  Kind kind = Kind::kOther;
  std::string name;  // the entry's name, UTF-8; empty for a note of the file
  std::string text;  // the whole note, UTF-8, naming the entry
};

// An ANTEX file of entries: its text, how many entries it holds, and its notes.
struct AntexExport {
  std::string text;
  size_t antennas = 0;
  std::vector<AntexNote> notes;
};

// The file of entries (source: the installed phase-characteristic data, slot 3), lines ended
// by a line feed, every record 80 columns wide with its label in columns 61-80 (the NOAZI rows
// are longer, as the format has them).
//
// The header: ANTEX VERSION / SYST 1.4 G; PCV TYPE / REFANT R when every entry is a relative
// calibration of an ANTEX file (source code ATR; the reference antenna is not kept, so none is
// named, with a note), else A; a COMMENT per origin saying how many entries came from it (the
// phase-characteristic file of source, or ANTEX files); END OF HEADER. In a file of PCV TYPE A
// the relative calibrations are left out, with a note each: no file can hold both truly.
//
// Per entry START OF ANTENNA, TYPE / SERIAL NO with the 20-character name and no serial
// number, METH / BY / # / DATE (CONVERTED, AntCorrCfg, the entry's number as the number of
// antennas calibrated, its version as DD-MON-YY when it is a date YYYYMMDD), DAZI 0.0,
// ZEN1 / ZEN2 / DZEN 0.0 90.0 5.0, # OF FREQUENCIES 2 and, for G01 and G02, the offsets and
// the NOAZI row in zenith order (zenith 0 is elevation 90), in millimetres, then END OF
// ANTENNA. Values are written with two decimals (the format's F10.2 and F8.2). An entry of an
// ANTEX file (source code ATX or ATR) gets a note: its calibration's method, agency, serial
// number (an individual calibration is written as the type's), validity and SINEX code are
// not written, and a number of 255 may stand for more antennas.
AntexExport MakeAntex(const std::vector<model::JsimPcvRecord>& entries,
                      const model::VersionSlot& source);

// MakeAntex's text.
std::string AntexText(const std::vector<model::JsimPcvRecord>& entries,
                      const model::VersionSlot& source);

// The notes as they are shown to the user, one text each, in order: a kind said at most ten
// times in full; of a kind said more often the first three, then one line counting the others
// and naming the first five of them. kOther is never summarised.
std::vector<std::string> ShownNotes(const std::vector<AntexNote>& notes);

// The largest magnitudes (mm, not reached) that the offset fields (F10.2) and the variation
// fields (F8.2) hold with a blank before them.
inline constexpr double kMaxOffsetMm = 999999.995;
inline constexpr double kMaxVariationMm = 9999.995;

// "NAME: the L1 up offset of 1234567.00 mm does not fit the format's columns" for the first
// number of the entries that its field cannot hold; empty when every number fits.
std::string AntexMisfit(const std::vector<model::JsimPcvRecord>& entries);

// Writes the entries of t to path as MakeAntex gives them, atomically (a reader sees the old
// file or the whole new one), and gives what MakeAntex gave (its text aside). Fails, naming
// the file and why, when t holds no entry or a number that does not fit its columns
// (AntexMisfit; nothing is written then), or the file cannot be written.
platform::Result<AntexExport> WriteAntexFile(const std::string& path,
                                             const model::AntennaTables& t);

}  // namespace exportpcv
