// The antenna.ini that the export writes for the office software: the version section, the
// phase-table set, the two antenna groups and one section per antenna, in CP932 with "\r\n"
// line ends; and the bringing up to date of the vendor's own antennas from the vendor
// configuration's antenna.ini before it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/AntennaTables.h"
#include "platform/IniAppender.h"
#include "platform/PrivateProfile.h"
#include "platform/Result.h"

namespace exportpcv {

// Brings the vendor's antennas up to date from the vendor configuration's antenna.ini: its
// AntDatabaseInfo Version (cut at the first capital J) goes into the version of the slot at
// slotIndex (0: kind 1) and sets bit 2 of t.dirty; each section whose CharCode matches a
// Korvane antenna of antennas gives that antenna its section name and, when present, its Name
// and DCName, and the antenna of the tables with the same type and manufacturer the same three
// fields (bit 0 of t.dirty). A missing vendor file changes nothing.
void SyncVendorAntennas(model::AntennaTables& t, const platform::IniFile& vendorIni,
                        std::vector<model::AntennaRecord>& antennas, int slotIndex);

// Writes one antenna.ini. The bytes are exactly those that the private-profile writes of the
// sections and keys one after the other (with a line end appended at each blank line) would
// give, so that antennas sharing a section name have their later keys in the earlier section;
// but the content is built in memory and the file written once by Commit.
class AntennaIniWriter {
 public:
  enum class Mode {
    kBatch,   // build in memory, write once at Commit
    kPerKey,  // write the file at every key, as the private-profile functions do; quadratic in
              // the number of antennas, kept as the reference the batch form is measured against
  };
  // iniPath empty (kBatch): the file is only built in memory, for Bytes().
  explicit AntennaIniWriter(std::string iniPath, Mode mode = Mode::kBatch);

  // Starts the file anew (an old one is replaced, read-only or not), copies the version of
  // slot kind 1 into slot kind 7 of t and writes the sections from AntDatabaseInfo through the
  // two group sections, which list antennas in the given order.
  void WriteIniHeader(model::AntennaTables& t, const std::vector<model::AntennaRecord>& antennas);
  // Appends a blank line, then the antenna's keys in their fixed order into the section named by
  // its sectionName.
  void WriteAntennaSection(const model::AntennaRecord& antenna);
  // Writes the file (kBatch). The error names the file and the cause; in kPerKey mode it is
  // the first write that failed.
  platform::Result<> Commit();
  // The bytes Commit writes (kBatch), for a caller that writes the file itself.
  std::string Bytes() const { return batch_.Bytes(); }

  const std::string& Path() const { return path_; }

 private:
  void Put(std::string_view section, std::string_view key, std::string_view value);
  void AppendLineEnd();

  std::string path_;
  Mode mode_;
  platform::IniAppender batch_;
  // kPerKey: the first write that failed; kBatch: why the file there could not be read
  std::string error_;
};

}  // namespace exportpcv
