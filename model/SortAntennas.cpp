#include "model/SortAntennas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "model/FixedText.h"
#include "platform/Prefetch.h"
#include "platform/RadixSort.h"

namespace model {

namespace {

constexpr size_t kNameBytes = sizeof(AntennaRecord::rinexName);
static_assert(kNameBytes == 25, "the name key below holds three words and one byte");

// Eight bytes as one number that orders as the bytes do compared one by one, unsigned.
uint64_t BigEndianWord(const unsigned char* p) {
  uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v = v << 8 | p[k];
  return v;
}

// The bytes of a name after its first eight (the head), as numbers. Read with the name
// zero-padded after its terminating zero (whatever the field holds there), comparing the
// heads and then these gives the order of the names as unsigned bytes, a name that begins a
// longer one first.
struct NameTail {
  uint64_t middle;  // bytes 8 to 15
  uint64_t end;     // bytes 16 to 23
  uint32_t last;    // byte 24
};
bool operator==(const NameTail& a, const NameTail& b) {
  return a.middle == b.middle && a.end == b.end && a.last == b.last;
}
bool operator<(const NameTail& a, const NameTail& b) {
  if (a.middle != b.middle) return a.middle < b.middle;
  if (a.end != b.end) return a.end < b.end;
  return a.last < b.last;
}

// What the sort moves: the first twelve bytes of a name with its record's index (16 bytes).
// The rest of a name is read from its record again where names share their first twelve.
struct HeadKey {
  uint64_t head;  // bytes 0 to 7
  uint32_t index;
  uint32_t next;  // bytes 8 to 11
};

// A name's field, zero after its terminating zero.
struct NameField {
  unsigned char bytes[kNameBytes] = {};
  explicit NameField(const AntennaRecord& a) {
    const std::string_view name = FieldText(a.rinexName);
    std::memcpy(bytes, name.data(), name.size());
  }
  uint64_t Head() const { return BigEndianWord(bytes); }
  uint32_t Next() const { return static_cast<uint32_t>(BigEndianWord(bytes + 8) >> 32); }
  NameTail Tail() const { return {BigEndianWord(bytes + 8), BigEndianWord(bytes + 16), bytes[24]}; }
};

// The exchange sort on ranks (equal names share one), each carrying its record's index.
void ExchangeSort(std::vector<std::pair<uint32_t, uint32_t>>& items) {
  const size_t n = items.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (items[i].first > items[j].first) std::swap(items[i], items[j]);
    }
  }
}

// Asks for a whole record ahead of its move along a cycle of the permutation.
void PrefetchRecord(const AntennaRecord& a) {
  const char* p = reinterpret_cast<const char*>(&a);
  for (size_t at = 0; at < sizeof(AntennaRecord); at += 64) platform::Prefetch(p + at);
  platform::Prefetch(p + sizeof(AntennaRecord) - 1);
}

// How many records ahead the pass over the names asks for a name.
constexpr size_t kNamesAhead = 8;

}  // namespace

void SortAntennasByName(std::vector<AntennaRecord>& antennas) {
  const size_t n = antennas.size();

  // One pass over the records: the keys, and whether the table is in order already (then the
  // exchange sort swaps nothing).
  std::vector<HeadKey> keys(n);
  bool bOrdered = true;
  NameTail previousTail{};
  for (uint32_t i = 0; i < n; ++i) {
    if (i + kNamesAhead < n) platform::Prefetch(antennas[i + kNamesAhead].rinexName);
    const NameField field(antennas[i]);
    keys[i] = {field.Head(), i, field.Next()};
    if (bOrdered) {
      const NameTail tail = field.Tail();
      if (i > 0) {
        const uint64_t previous = keys[i - 1].head;
        bOrdered = previous < keys[i].head || (previous == keys[i].head && !(tail < previousTail));
      }
      previousTail = tail;
    }
  }
  if (bOrdered) return;

  // The heads in order, equal heads in table order. No comparisons, so the cost grows with the
  // count alone.
  platform::RadixSortStable(keys, 1, [](const HeadKey& k, unsigned) { return k.head; });

  // Names that share their first eight bytes go in order of the next four, then of the rest
  // read from their records where those are shared too; equal names in table order. Only
  // among these can two names be equal.
  bool bRepeated = false;
  std::vector<std::pair<NameTail, uint32_t>> run;
  for (size_t first = 0; first < n;) {
    size_t end = first + 1;
    while (end < n && keys[end].head == keys[first].head) ++end;
    if (end - first > 1) {
      std::sort(keys.begin() + static_cast<ptrdiff_t>(first),
                keys.begin() + static_cast<ptrdiff_t>(end), [](const HeadKey& a, const HeadKey& b) {
                  return a.next < b.next || (a.next == b.next && a.index < b.index);
                });
    }
    for (size_t from = first; from < end;) {
      size_t to = from + 1;
      while (to < end && keys[to].next == keys[from].next) ++to;
      if (to - from > 1) {
        run.clear();
        for (size_t k = from; k < to; ++k) {
          run.emplace_back(NameField(antennas[keys[k].index]).Tail(), keys[k].index);
        }
        std::sort(run.begin(), run.end(), [](const auto& a, const auto& b) {
          return a.first < b.first || (a.first == b.first && a.second < b.second);
        });
        for (size_t k = 0; k < run.size(); ++k) {
          keys[from + k].index = run[k].second;
          if (k > 0 && run[k].first == run[k - 1].first) bRepeated = true;
        }
      }
      from = to;
    }
    first = end;
  }

  std::vector<uint32_t> order(n);  // the record index for each place of the result
  for (size_t k = 0; k < n; ++k) order[k] = keys[k].index;
  if (bRepeated) {
    // Where an equal name ends depends on the records named up to it and on nothing named
    // above it: in every pass of the exchange sort those records move among themselves as the
    // same pass would move them alone. So the records named up to the largest repeated name
    // take the exchange sort's moves, and the distinct names above it follow in their order.
    std::vector<uint32_t> rank(n);
    uint32_t largestRepeated = 0;
    for (size_t k = 0; k < n; ++k) {
      const bool bSameAsPrevious =
          k > 0 && keys[k].head == keys[k - 1].head && keys[k].next == keys[k - 1].next &&
          NameField(antennas[order[k]]).Tail() == NameField(antennas[order[k - 1]]).Tail();
      rank[order[k]] = bSameAsPrevious ? rank[order[k - 1]] : static_cast<uint32_t>(k);
      if (bSameAsPrevious) largestRepeated = rank[order[k]];
    }
    std::vector<std::pair<uint32_t, uint32_t>> low;
    for (uint32_t i = 0; i < n; ++i) {
      if (rank[i] <= largestRepeated) low.emplace_back(rank[i], i);
    }
    ExchangeSort(low);
    for (size_t k = 0; k < low.size(); ++k) order[k] = low[k].second;
  }
  keys = {};

  // Records move in place along the cycles of the permutation, one record held aside per
  // cycle: no second table of records to allocate and fill. The record after next is asked
  // for while this one moves.
  std::vector<bool> placed(n, false);
  for (size_t start = 0; start < n; ++start) {
    if (placed[start] || order[start] == start) continue;
    const AntennaRecord held = antennas[start];
    size_t at = start;
    while (order[at] != start) {
      PrefetchRecord(antennas[order[order[at]]]);
      antennas[at] = antennas[order[at]];
      placed[at] = true;
      at = order[at];
    }
    antennas[at] = held;
    placed[at] = true;
  }
}

}  // namespace model
