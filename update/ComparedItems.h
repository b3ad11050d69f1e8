// The seven items whose installed versions the online update compares with the catalogue, and
// the two flags each one gets.
//
//  item  installed                                latest (catalogue)   compared when
//   0    configuration product (registry)         cfgUpdate.version    catalogue read
//   1    slot 1, antenna data                     antennaVersion       catalogue read
//   2    slot 3, phase-characteristic data        jsimAnt.version      catalogue read
//   3    slot 4, antenna update data              antUpdate.version    catalogue read
//   4    slot 5, vendor receiver.ini              receiverVersion      read, and not empty
//   5    slot 6, vendor antenna.ini               antennaVersion       catalogue read
//   6    slot 7, custom antenna.ini               antennaVersion       catalogue read
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/AntennaTables.h"
#include "update/GnssInfo.h"

namespace update {

inline constexpr int kComparedItemCount = 7;

struct ComparedItem {
  int item = 0;
  std::string installed;  // CP932
  std::string latest;     // CP932; empty when the catalogue was not read
  bool compared = false;
  bool differs = false;  // CompareVersion(installed, latest) is not 0
  bool newer = false;    // ... and positive: the installed version is the newer one
};
using ComparedItems = std::array<ComparedItem, kComparedItemCount>;

// Compares the seven items; gnssInfoRead says whether the catalogue was read. An item that
// is not compared has both flags false.
ComparedItems CompareItems(const std::string& cfgUpdateInstalled, const model::AntennaTables& t,
                           const GnssInfo& info, bool gnssInfoRead);

// The flags as the online update dialog holds them (7 x 32-bit each).
struct ItemFlags {
  int32_t differs[kComparedItemCount] = {};
  int32_t newer[kComparedItemCount] = {};
};
ItemFlags FlagsOf(const ComparedItems& items);

// Item i is older: it differs and the installed version is not the newer one.
inline bool IsOlder(const ComparedItem& item) { return item.differs && !item.newer; }

}  // namespace update
