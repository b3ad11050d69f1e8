// A stable sort on unsigned 64-bit words without comparisons, for large tables where the
// comparisons of a merge sort and their cache misses cost more than a few passes over the keys.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// The widest radix digit worth its buckets for n keys: each pass clears and sums one count per
// bucket, so the buckets stay no more than the keys (256 at least); a wide digit saves whole
// passes over a large table. At most 13 bits, so one pass's counts stay in the first-level cache.
inline unsigned RadixDigitBitsFor(size_t n) {
  unsigned bits = 8;
  while (bits < 13 && (size_t{2} << bits) <= n) ++bits;
  return bits;
}

// Sorts keys by word(key, 0), then word(key, 1), … up to word(key, words - 1); keys whose words
// are all equal keep their order. Least significant digit first, each pass stable. Only the span
// of bits that differ somewhere in a word is sorted on, and a digit that all keys share gets no
// pass, so keys alike in most of their bits cost few passes. Fewer than 2^32 keys.
template <class Key, class WordOf>
void RadixSortStable(std::vector<Key>& keys, unsigned words, WordOf word) {
  const size_t n = keys.size();
  if (n < 2) return;
  const unsigned digitBits = RadixDigitBitsFor(n);
  std::vector<uint32_t> count;
  std::vector<Key> spare;
  for (unsigned w = words; w-- > 0;) {
    const uint64_t first = word(keys[0], w);
    uint64_t differing = 0;
    for (const Key& k : keys) differing |= word(k, w) ^ first;
    if (differing == 0) continue;
    const unsigned low = static_cast<unsigned>(std::countr_zero(differing));
    const unsigned width = 64 - static_cast<unsigned>(std::countl_zero(differing)) - low;
    const unsigned passes = (width + digitBits - 1) / digitBits;
    const unsigned bits = (width + passes - 1) / passes;
    const size_t buckets = size_t{1} << bits;
    const uint64_t mask = buckets - 1;
    count.resize(buckets);
    spare.resize(n);
    // Each pass counts its own digit, so its counts stay in the first-level cache while the
    // keys are spread; counting every digit at once was slower on a large table.
    for (unsigned d = 0; d < passes; ++d) {
      const unsigned shift = low + d * bits;
      std::fill(count.begin(), count.begin() + static_cast<std::ptrdiff_t>(buckets), 0);
      for (const Key& k : keys) ++count[word(k, w) >> shift & mask];
      if (count[word(keys[0], w) >> shift & mask] == n) continue;
      uint32_t next = 0;
      for (size_t b = 0; b < buckets; ++b) next += std::exchange(count[b], next);
      for (const Key& k : keys) spare[count[word(k, w) >> shift & mask]++] = k;
      keys.swap(spare);
    }
  }
}

}  // namespace platform
