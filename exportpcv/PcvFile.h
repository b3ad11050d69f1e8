// The PCV table file: one antenna's mean phase-centre offsets and its phase-centre variations
// by elevation on L1 and L2, in the phase-table format of the office software (23 lines, CP932,
// "\r\n" line ends, millimetres as "%6.1lf").
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "exportpcv/ExportFolder.h"
#include "exportpcv/PcvFileNames.h"
#include "model/AntennaTables.h"
#include "platform/Result.h"

namespace exportpcv {

// The file name for an antenna's pcvTable, and whether it was made from a comma.
struct PcvName {
  std::string strName;
  bool bFromComma = false;  // pcvTable held a comma
};

// The file name for an antenna's pcvTable: the text before the first comma followed by ".pcv"
// when there is a comma, else pcvTable unchanged.
PcvName PcvFileName(std::string_view pcvTable);

// The file's 23 lines for antenna with its phase-characteristic entry; jsimSlot is version slot
// kind 3 as the last import left it (file name, version at byte 0, date of issue at byte 6).
// The up offsets are written less 1000 x the height of the antenna's standard position unless
// all three offsets of the frequency are zero.
std::string FormatPcvFile(const model::AntennaRecord& antenna, const model::JsimPcvRecord& entry,
                          const model::VersionSlot& jsimSlot);

// The links and entries of tables by name, so that an export of many antennas finds each one
// at once instead of walking the tables (which made it quadratic), and the names of the PCV
// table files that the antennas of the tables get (PcvFileNames: distinct for different
// files). Holds indexes into the tables: valid while their link and entry arrays are not
// changed; the names are those of the antennas, entries and version slot 3 at construction.
class PcvIndex {
 public:
  explicit PcvIndex(const model::AntennaTables& t);
  // Index of the first link of the type whose 20 bytes of rinexName equal rinexName20's, or -1.
  int FindLink(int16_t type, const char* rinexName20) const;
  // Index of the first entry whose 20 bytes of jsimName equal jsimName20's, or -1.
  int FindEntry(const char* jsimName20) const;
  // The file names chosen for every antenna of the tables that carries the module's phase
  // table and has a link and an entry; its Warnings name each file that got another name.
  const PcvFileNames& FileNames() const { return names; }

 private:
  // Keys of fixed size, so that a lookup per antenna allocates nothing.
  using LinkKey = std::array<char, 22>;   // type (2 bytes) and name (20 bytes)
  using EntryKey = std::array<char, 20>;  // name (20 bytes)
  struct KeyHash {
    template <size_t N>
    size_t operator()(const std::array<char, N>& key) const {
      return std::hash<std::string_view>()(std::string_view(key.data(), N));
    }
  };
  std::unordered_map<LinkKey, int, KeyHash> links_;
  std::unordered_map<EntryKey, int, KeyHash> entries_;
  PcvFileNames names;
};

// What WritePcvFile did when it did not fail.
enum class PcvWrite {
  kNoEntry = 0,  // no link or no entry: no file, nothing changed
  kWritten = 1,
  kKept = 2,  // heldFolder already held the file byte for byte: nothing written, as if written
};

// Writes the PCV table file of antenna (the export's working copy) into folder. Finds the link
// of the antenna's type and name and the entry of the link's name in t. The file's name is the
// one the index chose (PcvFileNames): PcvFileName's, unless that name belongs to a different
// file of the export. With heldFolder (optional: the folder the file reaches at last, folder
// itself included), nothing is written when heldFolder's file of that name already holds the
// bytes with mode 0644 (ExportFolder::Write), and the outcome is kKept, which counts as
// written: the same changes follow. When the file is written: antenna.freq becomes 1 (the entry's
// L2 north offset is zero) or 2, antenna.pcvTable becomes the file's name when it is not
// PcvFileName's (so that the antenna.ini section written from the copy names the file), and the
// entry's exported mark in t becomes 1. When it cannot be written (also when the name would leave
// the folder) nothing changes, so the entry still counts as not exported; the error then says which
// file of which antenna and why, names in UTF-8. index (optional) is a PcvIndex of t; without
// one the lookups and the names are made from t for this call.
platform::Result<PcvWrite> WritePcvFile(model::AntennaTables& t, model::AntennaRecord& antenna,
                                        const std::string& folder, const PcvIndex* index = nullptr,
                                        const std::string* heldFolder = nullptr);

// The same into the export's folder: the file is left out (kKept) when the held folder already
// holds it as the export would leave it (ExportFolder::Write).
platform::Result<PcvWrite> WritePcvFile(model::AntennaTables& t, model::AntennaRecord& antenna,
                                        ExportFolder& folder, const PcvIndex* index = nullptr);

}  // namespace exportpcv
