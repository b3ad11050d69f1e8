#include "model/SortAntennas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "model/FixedText.h"

namespace model {

namespace {

// std::string_view compares its chars as unsigned bytes, a shorter prefix first.
std::string_view Name(const AntennaRecord& a) { return FieldText(a.rinexName); }

// The exchange sort on ranks (equal names share one), each carrying its record's index.
void ExchangeSort(std::vector<std::pair<uint32_t, uint32_t>>& items) {
  const size_t n = items.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (items[i].first > items[j].first) std::swap(items[i], items[j]);
    }
  }
}

}  // namespace

void SortAntennasByName(std::vector<AntennaRecord>& antennas) {
  const size_t n = antennas.size();
  // In order already: the exchange sort would swap nothing.
  if (std::is_sorted(
          antennas.begin(), antennas.end(),
          [](const AntennaRecord& a, const AntennaRecord& b) { return Name(a) < Name(b); }))
    return;

  // Each name as a zero-padded field with its record's index, sorted in one contiguous block:
  // the bytes after a terminating zero are zero here, so comparing whole fields gives the
  // order of the names, and the index puts equal names in table order.
  struct Key {
    unsigned char name[sizeof(AntennaRecord::rinexName)];
    uint32_t index;
  };
  std::vector<Key> keys(n);
  for (uint32_t i = 0; i < n; ++i) {
    const std::string_view name = Name(antennas[i]);
    std::memset(keys[i].name, 0, sizeof keys[i].name);
    std::memcpy(keys[i].name, name.data(), name.size());
    keys[i].index = i;
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    const int c = std::memcmp(a.name, b.name, sizeof a.name);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  std::vector<uint32_t> byName(n);
  std::vector<uint32_t> rank(n);
  bool bRepeated = false;
  uint32_t largestRepeated = 0;
  for (size_t k = 0; k < n; ++k) {
    byName[k] = keys[k].index;
    const bool bSameAsPrevious =
        k > 0 && std::memcmp(keys[k].name, keys[k - 1].name, sizeof keys[k].name) == 0;
    rank[byName[k]] = bSameAsPrevious ? rank[byName[k - 1]] : static_cast<uint32_t>(k);
    if (bSameAsPrevious) {
      bRepeated = true;
      largestRepeated = rank[byName[k]];
    }
  }
  keys = {};

  std::vector<uint32_t> order;  // the record index for each place of the result
  if (!bRepeated) {
    order = std::move(byName);  // distinct names have one order
  } else {
    // Where an equal name ends depends on the records named up to it and on nothing named
    // above it: in every pass of the exchange sort those records move among themselves as the
    // same pass would move them alone. So the records named up to the largest repeated name
    // take the exchange sort's moves, and the distinct names above it follow in their order.
    std::vector<std::pair<uint32_t, uint32_t>> low;
    for (uint32_t i = 0; i < n; ++i) {
      if (rank[i] <= largestRepeated) low.emplace_back(rank[i], i);
    }
    ExchangeSort(low);
    order.reserve(n);
    for (const auto& item : low) order.push_back(item.second);
    for (size_t k = low.size(); k < n; ++k) order.push_back(byName[k]);
  }

  // Records move in place along the cycles of the permutation, one record held aside per
  // cycle: no second table of records to allocate and fill.
  std::vector<bool> placed(n, false);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start] || order[start] == start) continue;
    const AntennaRecord held = antennas[start];
    size_t at = start;
    while (order[at] != start) {
      antennas[at] = antennas[order[at]];
      placed[at] = true;
      at = order[at];
    }
    antennas[at] = held;
    placed[at] = true;
  }
}

}  // namespace model
