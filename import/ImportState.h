// The import's own members of the main window: the files last chosen for the two imports and
// the column maps that the last phase-characteristic file's column-definition block left.
#pragma once

#include <cstdint>
#include <string>

namespace importpcv {

// Columns one frequency of a phase-characteristic file can define.
inline constexpr int kColumnCount = 25;
// A map entry of a column whose numbers are dropped: its bracketed number names no elevation
// from 0 to 90 degrees (only -4 to 94 round to one).
inline constexpr int32_t kIgnoredColumn = -1;

struct ImportState {
  std::string m_strPcvFilePath;    // the JSIM_ANT.001 file to read
  std::string m_strUpdateIniPath;  // the Update.ini file to read
  // Entry c is the index into JsimPcvRecord.l1 / l2 (0-21) that column c + 1 fills.
  int32_t m_l1Columns[kColumnCount] = {};
  int32_t m_l2Columns[kColumnCount] = {};
};

}  // namespace importpcv
