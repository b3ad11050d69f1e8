#include "model/SortAntennas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "model/FenwickTree.h"
#include "model/FixedText.h"

namespace model {

namespace {

constexpr size_t kNameBytes = sizeof(AntennaRecord::rinexName);

// A record's name, zero after its terminating zero, and its place in the table before the sort.
// The names lie side by side in the keys, so that comparing them does not read every record.
struct SortKey {
  char name[kNameBytes];
  uint32_t index;
};

SortKey KeyOf(const AntennaRecord& a, size_t index) {
  SortKey key{};
  const std::string_view name = FieldText(a.rinexName);
  std::memcpy(key.name, name.data(), name.size());
  key.index = static_cast<uint32_t>(index);
  return key;
}

// Compared as unsigned bytes: the zeros after a name put it before any longer one it begins.
bool NameBefore(const SortKey& a, const SortKey& b) {
  return std::memcmp(a.name, b.name, kNameBytes) < 0;
}
bool SameName(const SortKey& a, const SortKey& b) {
  return std::memcmp(a.name, b.name, kNameBytes) == 0;
}

// Puts the count keys of one name (two or more, in table order) into the order the exchange
// sort leaves their records in. smallerBefore[i]: how many records before record i in the table
// have a smaller name; smaller: how many records in all have a smaller name than this one.
//
// Where the exchange sort puts records of one name N: its pass for place i carries the record
// at i along the table, swapping it for each record of a smaller name it meets. Records of
// larger names make no difference to where those named N end, and records of smaller names
// count only as smaller, whatever their names. Seen from the records named N, a pass moves
// only the first of them still unsorted, and only when no record of a smaller name comes
// before it; it then goes behind the others named N up to the next record of a smaller name,
// which the pass takes away. So the records named N end in the order of a queue that, going
// through the table, takes each record named N at its back and, for each record of a smaller
// name after the first named N, sends the record at its front to its back.
//
// The queue is a list read from a head: a record taken in goes into the list just before the
// head, and sending the front to the back moves the head on by one. Where each record went in
// is known from the counts alone; the places in the final list are then found from the last
// record taken in to the first, each the how-many-th place still free that it went in at.
void OrderEqualNames(SortKey* keys, size_t count, const std::vector<uint32_t>& smallerBefore,
                     uint32_t smaller) {
  std::vector<size_t> wentInAt(count);
  size_t head = 0;
  for (size_t t = 0; t < count; ++t) {
    const uint32_t upToNext = t + 1 < count ? smallerBefore[keys[t + 1].index] : smaller;
    const size_t turns = upToNext - smallerBefore[keys[t].index];
    wentInAt[t] = head;
    head = (head + 1 + turns) % (t + 1);
  }
  FenwickTree freePlaces(count);
  for (size_t place = 0; place < count; ++place) freePlaces.Add(place, 1);
  std::vector<uint32_t> list(count);
  for (size_t t = count; t-- > 0;) {
    const size_t place = freePlaces.FindAbove(static_cast<int64_t>(wentInAt[t]));
    list[place] = keys[t].index;
    freePlaces.Add(place, -1);
  }
  for (size_t k = 0; k < count; ++k) keys[k].index = list[(head + k) % count];
}

// Puts the keys of every repeated name, sorted by name and equal names in table order, into
// the order the exchange sort leaves their records in.
void OrderRepeatedNames(std::vector<SortKey>& keys) {
  const size_t n = keys.size();
  // For each record, how many records have a smaller name: in all, and before it in the table.
  std::vector<uint32_t> smaller(n);
  for (size_t k = 0; k < n; ++k) {
    const bool bSameAsPrevious = k > 0 && SameName(keys[k], keys[k - 1]);
    smaller[keys[k].index] =
        bSameAsPrevious ? smaller[keys[k - 1].index] : static_cast<uint32_t>(k);
  }
  std::vector<uint32_t> smallerBefore(n);
  FenwickTree seen(n);  // counts the records passed so far by how many names are smaller
  for (size_t i = 0; i < n; ++i) {
    smallerBefore[i] = static_cast<uint32_t>(seen.SumBelow(smaller[i]));
    seen.Add(smaller[i], 1);
  }
  for (size_t first = 0; first < n;) {
    size_t end = first + 1;
    while (end < n && SameName(keys[end], keys[first])) ++end;
    if (end - first > 1) {
      OrderEqualNames(&keys[first], end - first, smallerBefore, smaller[keys[first].index]);
    }
    first = end;
  }
}

}  // namespace

void SortAntennasByName(std::vector<AntennaRecord>& antennas) {
  const size_t n = antennas.size();
  std::vector<SortKey> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = KeyOf(antennas[i], i);
  if (std::is_sorted(keys.begin(), keys.end(), NameBefore)) return;
  // Distinct names have one order; equal ones in table order here, put in their own below.
  std::stable_sort(keys.begin(), keys.end(), NameBefore);
  if (std::adjacent_find(keys.begin(), keys.end(), SameName) != keys.end()) {
    OrderRepeatedNames(keys);
  }

  // Records move along the cycles of the permutation, one held aside per cycle: no second
  // table of records to allocate and fill.
  std::vector<bool> placed(n, false);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start] || keys[start].index == start) continue;
    const AntennaRecord held = antennas[start];
    size_t at = start;
    for (size_t from = keys[at].index; from != start; from = keys[at].index) {
      antennas[at] = antennas[from];
      placed[at] = true;
      at = from;
    }
    antennas[at] = held;
    placed[at] = true;
  }
}

}  // namespace model
