// What one import of a phase-characteristic file or an antenna update file did: whether the
// file could be read, the counts for the one-line summary, and the warnings about input that
// was read differently from what the file says or left out.
#pragma once

#include <string>
#include <vector>

namespace importpcv {

struct ImportResult {
  bool ok = true;                     // false: the file could not be read, or the store not saved
  bool fileRead = false;              // true once the file's content went into the tables
  bool cancelled = false;             // the user cancelled the file dialog or the question
  std::string message;                // when !ok: which file (or store) and why, UTF-8
  std::vector<std::string> warnings;  // UTF-8, each naming the file and the line or section
  int stoppedAtLine = 0;  // a line too long to read ended the reading here; 0 when none did
  int entriesRead = 0;    // phase-characteristic entries, or antenna sections applied
  int antennasAdded = 0;
  int antennasUpdated = 0;
  int linksAdded = 0;

  void Warn(std::string text) { warnings.push_back(std::move(text)); }
  // "<n> entries read, <n> antennas added, <n> antennas updated, <n> links added"; the
  // antenna update file has no links and says "antenna sections read" instead of entries.
  std::string Summary(bool updateFile) const;
};

}  // namespace importpcv
