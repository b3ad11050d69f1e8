/*
 * Resolves an antenna to its entry by two linear scans, the links first and then the entries.
 */
#include "model/PcvEntry.h"

#include "model/FixedText.h"

namespace model {

int FindPcvEntry(const AntennaTables& t, const AntennaRecord& antenna) {
  const int16_t type = antenna.type;
  for (const JsimLinkRecord& link : t.links) {
    if (link.type != type || !SameName20(link.rinexName, antenna.rinexName)) continue;
    for (size_t k = 0; k < t.jsimRecords.size(); ++k) {
      if (SameName20(t.jsimRecords[k].jsimName, link.jsimName)) return static_cast<int>(k);
    }
    // The first matching link decides; later links of the antenna are not tried.
    return -1;
  }
  return -1;
}

}  // namespace model
