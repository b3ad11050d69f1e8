#include "model/DeleteAntennas.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace model {

namespace {

// A link's or an antenna's type with its 20 name bytes: what ties the two. Built from copies,
// since the packed records' fields may lie at odd addresses.
using LinkKey = std::pair<int16_t, std::string>;
template <class Record>
LinkKey KeyOf(const Record& r) {
  const int16_t type = r.type;
  return {type, std::string(r.rinexName, 20)};
}

}  // namespace

platform::Result<> DeleteAntennas(AntennaTables& t, std::span<const int> indexes) {
  const int count = t.AntennaCount();
  for (const int i : indexes) {
    if (i < 0 || i >= count) {
      return platform::Fail("antenna " + std::to_string(i) +
                            " cannot be deleted: the table holds " + std::to_string(count) +
                            " antennas (0 to " + std::to_string(count - 1) +
                            "); nothing was deleted");
    }
  }
  std::vector<int> doomed(indexes.begin(), indexes.end());
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  if (doomed.empty()) return {};

  // The links of each type and name, in table order, and how many of them were cleared: one
  // search per deleted antenna would make large deletions quadratic. A cleared link has type 0
  // and a zero name; clearing it again changes nothing, so that key needs no bookkeeping.
  std::map<LinkKey, std::pair<std::vector<size_t>, size_t>> links;
  for (size_t j = 0; j < t.links.size(); ++j) {
    links[KeyOf(t.links[j])].first.push_back(j);
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    const AntennaRecord& antenna = t.antennas[static_cast<size_t>(*it)];
    const auto found = links.find(KeyOf(antenna));
    if (found == links.end()) continue;
    auto& [matching, cleared] = found->second;
    if (cleared == matching.size()) continue;
    JsimLinkRecord& link = t.links[matching[cleared++]];
    link.type = 0;
    std::memset(link.rinexName, 0, sizeof link.rinexName);
  }

  // One pass that closes the gaps, which leaves the order the record-by-record moves leave.
  size_t kept = 0;
  size_t next = 0;
  for (size_t i = 0; i < t.antennas.size(); ++i) {
    if (next < doomed.size() && static_cast<size_t>(doomed[next]) == i) {
      ++next;
      continue;
    }
    if (kept != i) t.antennas[kept] = t.antennas[i];
    ++kept;
  }
  t.antennas.resize(kept);
  t.dirty |= kDirtyAntennas;
  return {};
}

}  // namespace model
