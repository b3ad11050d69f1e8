#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/RadixSort.h"

namespace {

struct Key {
  std::array<std::uint64_t, 2> words;
  int place;  // where the key stood, to see that equal keys keep their order
};

// The sort must give exactly the order of a stable sort on the words, whatever bits the keys
// share: alike in all but a few bits, in one word only, all equal, or spread over both words,
// at sizes that reach every digit width.
TEST(RadixSortStable, GivesTheOrderOfAStableSortOnTheWords) {
  const struct {
    const char* name;
    size_t count;
    std::uint64_t highMask;  // the bits the keys may differ in
    std::uint64_t lowMask;
  } cases[] = {
      {"none", 0, 0, 0},
      {"one", 1, ~0ull, ~0ull},
      {"all equal", 300, 0, 0},
      {"many equal in a few bits", 2000, 0x0300000000000000ull, 0x5ull},
      {"only the low word differs", 700, 0, ~0ull},
      {"only the high word's top bit", 5000, 0x8000000000000000ull, 0},
      {"both words wholly", 9000, ~0ull, ~0ull},
      {"scattered bits", 20000, 0x8000100000400001ull, 0xF0000000000000F0ull},
  };
  std::mt19937_64 rng(20261224);
  for (const auto& c : cases) {
    std::vector<Key> keys(c.count);
    for (size_t i = 0; i < c.count; ++i)
      keys[i] = {{0x1234000000000000ull | (rng() & c.highMask), 0x42ull | (rng() & c.lowMask)},
                 static_cast<int>(i)};
    std::vector<Key> expected = keys;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Key& a, const Key& b) { return a.words < b.words; });
    platform::RadixSortStable(keys, 2, [](const Key& k, unsigned w) { return k.words[w]; });
    ASSERT_EQ(keys.size(), expected.size()) << c.name;
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(keys[i].place, expected[i].place) << c.name << " at " << i;
    }
  }
}

}  // namespace
