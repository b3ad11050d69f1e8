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

// The file's text, lines ended by a line feed, every record 80 columns wide with its label in
// columns 61-80 (the NOAZI rows are longer, as the format has them): the header (ANTEX
// VERSION / SYST 1.4 G, PCV TYPE / REFANT A, a COMMENT naming the phase-characteristic data
// the entries came from, END OF HEADER), then per entry START OF ANTENNA, TYPE / SERIAL NO
// with the 20-character name, METH / BY / # / DATE (CONVERTED, AntCorrCfg, the entry's number,
// its version as DD-MON-YY when it is a date YYYYMMDD), DAZI 0.0, ZEN1 / ZEN2 / DZEN 0.0 90.0
// 5.0, # OF FREQUENCIES 2 and, for G01 and G02, the offsets and the NOAZI row in zenith
// order (zenith 0 is elevation 90), in millimetres, then END OF ANTENNA. Values are written
// with two decimals (the format's F10.2 and F8.2).
std::string AntexText(const std::vector<model::JsimPcvRecord>& entries,
                      const model::VersionSlot& source);

// The largest magnitudes (mm, not reached) that the offset fields (F10.2) and the variation
// fields (F8.2) hold with a blank before them.
inline constexpr double kMaxOffsetMm = 999999.995;
inline constexpr double kMaxVariationMm = 9999.995;

// "NAME: the L1 up offset of 1234567.00 mm does not fit the format's columns" for the first
// number of the entries that its field cannot hold; empty when every number fits.
std::string AntexMisfit(const std::vector<model::JsimPcvRecord>& entries);

// Writes the entries of t to path as AntexText gives them, atomically (a reader sees the old
// file or the whole new one). Fails, naming the file and why, when t holds no entry or a
// number that does not fit its columns (AntexMisfit; nothing is written then), or the file
// cannot be written.
platform::Result<> WriteAntexFile(const std::string& path, const model::AntennaTables& t);

}  // namespace exportpcv
