// Distinct names for the PCV table files of one export. The names that PcvFileName gives can
// coincide: the import leaves "/" and "." out of an entry's name and writes its blanks as "_",
// so the entries ABC.1 and ABC1 both give ABC1.pcv (X Y and X_Y both X_Y.pcv), and antennas of
// one entry but different standard heights give one name to different contents. Each file gets
// a name of its own, so that every antenna.ini section points at a file that holds exactly its
// antenna's corrections.
//
// The rule depends on the data alone, never on the order of the antennas in the tables or in
// the export, so that a name stays what it was from one import and export to the next:
// - names are compared with their ASCII letters folded (the office software's platform does not
//   tell ABC1.pcv from abc1.pcv), and antenna.ini is never the name of a PCV table file;
// - files that are byte for byte the same share their name;
// - of the different files that claim one name, the one whose entry's name is the name's stem
//   unaltered (ABC1 for ABC1.pcv) keeps it; the others, in the order of their entries' names
//   and then of their contents (bytes compared), get "~2", "~3", ... before the extension,
//   passing over every name that another file claims or was given, the stem cut at a character
//   where needed so that the name fits the 32 bytes of a pcvTable.
// So importing, deleting or reordering antennas whose names collide with none of a group's
// names changes no file name, and an entry whose name is its file's name never loses it; only
// an entry with a colliding name coming or going can move the suffixes of its group.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace exportpcv {

// The longest name that Choose gives: what the pcvTable field of an antenna record holds.
inline constexpr size_t kMaxPcvFileName = 32;

// One PCV table file that the export is to write, as the names are chosen.
struct PcvFileClaim {
  std::string strName;     // the name that PcvFileName gives (CP932)
  std::string strEntry;    // the name of the phase-characteristic entry (CP932)
  std::string strAntenna;  // the antenna's RINEX name (CP932), for the warning
  size_t nId = 0;          // the caller's handle, passed to contentOf
};

class PcvFileNames {
 public:
  // Chooses the names for all claims of one export by the rule above. contentOf(nId) gives a
  // claim's file bytes; it is asked only for claims whose names coincide with another's or
  // with antenna.ini. A claim whose name is no plain file name is passed over: it cannot be
  // written. Replaces what an earlier call chose.
  void Choose(const std::vector<PcvFileClaim>& claims,
              const std::function<std::string(size_t nId)>& contentOf);

  // The name for the file that PcvFileName calls name and that holds content: name itself
  // unless Choose gave that file another one (also for a file Choose was not told of).
  std::string NameOf(const std::string& name, std::string_view content) const;

  // One text (UTF-8) per file that got another name: the antennas, the new name, and whose
  // file the name they claimed is. In the order of the names.
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  struct Renamed {
    std::string strContent;
    std::string strName;
  };
  std::map<std::string, std::vector<Renamed>> renamed_;  // by the folded name claimed
  std::vector<std::string> warnings_;
};

}  // namespace exportpcv
