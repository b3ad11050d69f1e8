// A Fenwick tree (binary indexed tree) of counts over places 0 to n - 1: a count changed, the
// counts below a place summed, and the place found where the sums pass a number, each in
// O(log n). The by-name sort counts records with it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace model {

class FenwickTree {
 public:
  // n places, each counting 0.
  explicit FenwickTree(size_t n) : sums_(n + 1, 0) {}

  // Adds delta to the count of place; a count never goes below 0.
  void Add(size_t place, int64_t delta) {
    for (size_t i = place + 1; i < sums_.size(); i += i & (~i + 1)) sums_[i] += delta;
  }

  // The sum of the counts of places 0 to place - 1.
  int64_t SumBelow(size_t place) const {
    int64_t sum = 0;
    for (size_t i = place; i > 0; i -= i & (~i + 1)) sum += sums_[i];
    return sum;
  }

  // The first place whose count, with those below it, sums to more than k; n when none does.
  // Where every count is 0 or 1, the place of the k-th count of 1 (counted from 0).
  size_t FindAbove(int64_t k) const {
    const size_t n = sums_.size() - 1;
    size_t below = 0;  // the places 0 to below - 1 sum to k or less
    for (size_t step = std::bit_floor(n); step > 0; step >>= 1) {
      if (below + step <= n && sums_[below + step] <= k) {
        below += step;
        k -= sums_[below];
      }
    }
    return below;
  }

 private:
  std::vector<int64_t> sums_;  // sums_[i]: the counts of places i - (i & -i) to i - 1
};

}  // namespace model
