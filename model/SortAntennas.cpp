#include "model/SortAntennas.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "model/FenwickTree.h"
#include "model/FixedText.h"

namespace model {

namespace {

// A record's name, compared as unsigned bytes (std::string_view's order), and its place in the
// table before the sort.
struct NameKey {
  std::string_view name;
  uint32_t index;
};

bool NameBefore(const NameKey& a, const NameKey& b) { return a.name < b.name; }

// Puts the keys of one name (in table order, each at least two) into the order the exchange
// sort leaves their records in. smallerBefore[i]: how many records before record i in the table
// have a smaller name; smaller: how many records in all have a smaller name than this one.
//
// Where the exchange sort puts records of one name N: its pass for place i carries the record
// at i along the table, swapping it for each record of a smaller name it meets. Records of
// larger names make no difference to where those named N end, and records of smaller names
// count only as smaller, whatever their names. Seen from the records named N, a pass moves
// only the first of them still unsorted, and only when no record of a smaller name comes
// before it; it then goes behind the others named N up to the next record of a smaller name,
// which the pass takes away. Together:
// the records named N end in the order of a queue that, going through the table, takes each
// record named N at its back, and for each record of a smaller name after the first named N
// sends the record at its front to its back.
//
// The queue is a list read from a head: a record taken in goes into the list just before the
// head, and sending the front to the back moves the head on by one. Where each record went in
// is known from the counts alone; the places in the final list are then found from the last
// record taken in to the first, each the how-many-th place still free that it went in at.
void OrderEqualNames(NameKey* keys, size_t count, const std::vector<uint32_t>& smallerBefore,
                     uint32_t smaller) {
  std::vector<size_t> wentInAt(count);
  size_t head = 0;
  for (size_t t = 0; t < count; ++t) {
    const uint32_t upToNext = t + 1 < count ? smallerBefore[keys[t + 1].index] : smaller;
    const size_t turns = upToNext - smallerBefore[keys[t].index];
    wentInAt[t] = head;
    head = (head + 1 + turns) % (t + 1);
  }
  CFenwickTree freePlaces(count);
  for (size_t place = 0; place < count; ++place) freePlaces.Add(place, 1);
  std::vector<uint32_t> list(count);
  for (size_t t = count; t-- > 0;) {
    const size_t place = freePlaces.FindAbove(static_cast<int64_t>(wentInAt[t]));
    list[place] = keys[t].index;
    freePlaces.Add(place, -1);
  }
  for (size_t k = 0; k < count; ++k) keys[k].index = list[(head + k) % count];
}

}  // namespace

void SortAntennasByName(std::vector<AntennaRecord>& antennas) {
  const size_t n = antennas.size();
  std::vector<NameKey> keys(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] = {FieldText(antennas[i].rinexName), static_cast<uint32_t>(i)};
  if (std::is_sorted(keys.begin(), keys.end(), NameBefore)) return;
  // Distinct names have one order; equal ones in table order here, put in their own below.
  std::stable_sort(keys.begin(), keys.end(), NameBefore);

  // For each record, how many records have a smaller name: in all, and before it in the table.
  std::vector<uint32_t> smaller(n);
  for (size_t k = 0; k < n; ++k) {
    const bool bSameAsPrevious = k > 0 && keys[k].name == keys[k - 1].name;
    smaller[keys[k].index] =
        bSameAsPrevious ? smaller[keys[k - 1].index] : static_cast<uint32_t>(k);
  }
  std::vector<uint32_t> smallerBefore(n);
  CFenwickTree seen(n);  // counts the records passed so far by how many names are smaller
  for (size_t i = 0; i < n; ++i) {
    smallerBefore[i] = static_cast<uint32_t>(seen.SumBelow(smaller[i]));
    seen.Add(smaller[i], 1);
  }

  for (size_t first = 0; first < n;) {
    size_t end = first + 1;
    while (end < n && keys[end].name == keys[first].name) ++end;
    if (end - first > 1) {
      OrderEqualNames(&keys[first], end - first, smallerBefore, smaller[keys[first].index]);
    }
    first = end;
  }

  std::vector<AntennaRecord> sorted;
  sorted.reserve(n);
  for (const NameKey& k : keys) sorted.push_back(antennas[k.index]);
  antennas = std::move(sorted);
}

}  // namespace model
