#include "model/SortAntennas.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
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

  std::vector<uint32_t> byName(n);
  std::iota(byName.begin(), byName.end(), 0u);
  std::stable_sort(byName.begin(), byName.end(), [&antennas](uint32_t a, uint32_t b) {
    return Name(antennas[a]) < Name(antennas[b]);
  });
  std::vector<uint32_t> rank(n);
  bool bRepeated = false;
  uint32_t largestRepeated = 0;
  for (size_t k = 0; k < n; ++k) {
    const bool bSameAsPrevious =
        k > 0 && Name(antennas[byName[k]]) == Name(antennas[byName[k - 1]]);
    rank[byName[k]] = bSameAsPrevious ? rank[byName[k - 1]] : static_cast<uint32_t>(k);
    if (bSameAsPrevious) {
      bRepeated = true;
      largestRepeated = rank[byName[k]];
    }
  }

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

  std::vector<AntennaRecord> sorted;
  sorted.reserve(n);
  for (uint32_t i : order) sorted.push_back(antennas[i]);
  antennas = std::move(sorted);
}

}  // namespace model
