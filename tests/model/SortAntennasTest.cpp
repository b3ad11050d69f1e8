// The by-name sort of the antenna table against the exchange sort it must reproduce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/FixedText.h"
#include "model/SortAntennas.h"
#include "support/Records.h"

namespace {

using model::AntennaRecord;

// The names compared byte by byte as unsigned values up to the terminating zero, bounded by
// the field.
int CompareNames(const AntennaRecord& a, const AntennaRecord& b) {
  for (size_t k = 0; k < sizeof a.rinexName; ++k) {
    const auto x = static_cast<unsigned char>(a.rinexName[k]);
    const auto y = static_cast<unsigned char>(b.rinexName[k]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

// The exchange sort, as the table has always been sorted.
void ExchangeSort(std::vector<AntennaRecord>& t) {
  const int count = static_cast<int>(t.size());
  for (int i = 0; i <= count - 2; ++i) {
    for (int j = i + 1; j <= count - 1; ++j) {
      if (CompareNames(t[i], t[j]) > 0) std::swap(t[i], t[j]);
    }
  }
}

// An antenna told apart from those of the same name by its type and detailed name.
AntennaRecord Named(const std::string& name, int serial) {
  AntennaRecord a = testsupport::Antenna(serial, name);
  model::SetFieldText(a.detailName, "record " + std::to_string(serial));
  return a;
}

std::vector<AntennaRecord> Table(const std::vector<std::string>& names) {
  std::vector<AntennaRecord> t;
  for (size_t i = 0; i < names.size(); ++i) t.push_back(Named(names[i], static_cast<int>(i)));
  return t;
}

std::string Describe(const std::vector<AntennaRecord>& t) {
  std::string s;
  for (const AntennaRecord& a : t) {
    s += std::string(model::FieldText(a.rinexName)) + "#" + std::to_string(a.type) + " ";
  }
  return s;
}

// Both orders, record by record and byte by byte; prints both sides when they differ.
void ExpectSameAsExchangeSort(std::vector<AntennaRecord> table, const std::string& what) {
  std::vector<AntennaRecord> expected = table;
  ExchangeSort(expected);
  model::SortAntennasByName(table);
  ASSERT_EQ(table.size(), expected.size()) << what;
  bool same = true;
  for (size_t i = 0; i < table.size(); ++i) {
    if (std::memcmp(&table[i], &expected[i], sizeof(AntennaRecord)) != 0) same = false;
  }
  EXPECT_TRUE(same) << what << "\n  sorted:   " << Describe(table)
                    << "\n  expected: " << Describe(expected);
}

struct OrderCase {
  const char* name;
  std::vector<std::string> names;
};

class SortAntennasByNameOrders : public testing::TestWithParam<OrderCase> {};

TEST_P(SortAntennasByNameOrders, EqualsTheExchangeSort) {
  ExpectSameAsExchangeSort(Table(GetParam().names), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Fixed, SortAntennasByNameOrders,
    testing::Values(
        OrderCase{"empty", {}}, OrderCase{"one", {"A"}},
        OrderCase{"sorted", {"A", "B", "C", "D", "E"}},
        OrderCase{"reversed", {"E", "D", "C", "B", "A"}},
        OrderCase{"all_equal", {"X", "X", "X", "X", "X", "X"}},
        OrderCase{"pairs", {"B", "A", "B", "A", "C", "C", "A", "B"}},
        OrderCase{"pairs_reversed", {"C", "C", "B", "B", "A", "A"}},
        // An equal name's order depends on where smaller names lie: B#0 B#2 here, B#1 B#0 next.
        OrderCase{"equal_behind_smaller", {"B", "A", "B"}},
        OrderCase{"equal_before_smaller", {"B", "B", "A"}},
        OrderCase{"larger_names_around_equal", {"Z", "B", "Y", "A", "B", "X", "A", "W"}},
        OrderCase{"reversed_with_equal_middle", {"E", "D", "C", "C", "C", "B", "A"}},
        OrderCase{"equal_largest", {"D", "A", "D", "C", "B", "D"}},
        // Bytes, not letters: upper case before lower case, a prefix before the longer name,
        // half-width katakana (B1) and double-byte names (E5 4A) after every ASCII name.
        OrderCase{"bytes", {"abc", "ABD", "\xE5\x4A", "\xB1", "AB", "A", "zz", "\xB1", "ABD"}},
        // Names that share their first eight bytes and part beyond them, at every later byte,
        // with equal ones among them; a name that ends at the eighth byte before the longer.
        OrderCase{"shared_first_eight",
                  {"TRM59800.00     SCIS", "TRM59800.00     NONE", "TRM59800", "TRM59800.00",
                   "TRM59800.0", "TRM5980", "TRM59800.00     SCIS", "TRM59800\xB1", "TRM59800z"}},
        OrderCase{"differ_at_bytes_9_to_24",
                  {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWA", "ABCDEFGHIJKLMNOPA",
                   "ABCDEFGHIJKLMNOZ", "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHI", "ABCDEFGHA",
                   "ABCDEFGHIJKLMNOPQRSTUVW"}},
        // First eight bytes in order, the rest not: the table is not in order yet.
        OrderCase{"in_order_by_first_eight_only", {"ABCDEFGH2", "ABCDEFGH1", "ABCDEFGI"}},
        // In order with equal names: nothing moves.
        OrderCase{"in_order_with_equal_long_names",
                  {"LEIAR25.R3      LEIT", "LEIAR25.R3      LEIT", "LEIAR25.R4      LEIT"}}),
    [](const testing::TestParamInfo<OrderCase>& row) { return std::string(row.param.name); });

TEST(SortAntennasByName, ComparesRawBytes) {
  std::vector<AntennaRecord> t = Table({"\xE5\x4A", "\xB1\xDD", "abc", "ABD", "AB"});
  model::SortAntennasByName(t);
  std::vector<std::string> names;
  for (const AntennaRecord& a : t) names.emplace_back(model::FieldText(a.rinexName));
  EXPECT_EQ(names, (std::vector<std::string>{"AB", "ABD", "abc", "\xB1\xDD", "\xE5\x4A"}));
}

// A name that fills its whole field has no zero: it ends with the field, and the bytes of the
// next field take no part.
TEST(SortAntennasByName, NameFillingItsFieldEndsThere) {
  AntennaRecord full = Named("", 0);
  std::memset(full.rinexName, 'M', sizeof full.rinexName);
  AntennaRecord shorter = Named(std::string(24, 'M'), 1);
  AntennaRecord fullToo = full;
  fullToo.type = 2;
  model::SetFieldText(fullToo.detailName, "A different detailed name");
  ExpectSameAsExchangeSort({full, shorter, fullToo}, "full fields");
  std::vector<AntennaRecord> t = {full, shorter, fullToo};
  model::SortAntennasByName(t);
  EXPECT_EQ(t[0].type, 1);
}

// Tables of every size up to 200 with few distinct names (so, many equal ones), in random
// order, in order, reversed, and in blocks; from a fixed seed.
TEST(SortAntennasByName, RandomTablesEqualTheExchangeSort) {
  std::mt19937 rng(20261224);
  const std::vector<std::string> alphabet = {"A",  "AB", "ABC",  "B",        "b",
                                             "BA", "C",  "\xB1", "\xE5\x4A", "Z"};
  for (int round = 0; round < 300; ++round) {
    const int size = round % 201;
    const int distinct = 1 + static_cast<int>(rng() % alphabet.size());
    std::vector<std::string> names;
    for (int i = 0; i < size; ++i) names.push_back(alphabet[rng() % distinct]);
    const int shape = round % 4;
    if (shape == 1) std::sort(names.begin(), names.end());
    if (shape == 2) std::sort(names.rbegin(), names.rend());
    if (shape == 3 && size > 1) {
      // Sorted runs rotated against each other.
      std::sort(names.begin(), names.end());
      std::rotate(names.begin(), names.begin() + size / 3, names.end());
    }
    ExpectSameAsExchangeSort(
        Table(names), "round " + std::to_string(round) + ", " + std::to_string(size) + " antennas");
    if (HasFailure()) return;
  }
}

// Names that differ only at the last byte of a field without a zero, or just before it.
TEST(SortAntennasByName, NamesDifferingAtTheFieldsLastBytes) {
  std::vector<AntennaRecord> t;
  const char lasts[] = {'Z', 'A', '\xE5', 'A', 'M'};
  for (size_t i = 0; i < sizeof lasts; ++i) {
    AntennaRecord a = Named("", static_cast<int>(i));
    std::memset(a.rinexName, 'Q', sizeof a.rinexName);
    a.rinexName[sizeof a.rinexName - 1 - (i % 2)] = lasts[i];
    t.push_back(a);
  }
  t.push_back(Named(std::string(24, 'Q'), 9));
  ExpectSameAsExchangeSort(t, "full fields differing at their last two bytes");
}

// Long names from few stems and suffixes: many share their first eight bytes, some are equal,
// at every size up to 150; from a fixed seed.
TEST(SortAntennasByName, RandomLongNamesEqualTheExchangeSort) {
  std::mt19937 rng(1225);
  const std::vector<std::string> stems = {"TRM59800.00", "TRM59800",   "TRM5980",
                                          "LEIAR25.R3",  "LEIAR25.R4", "ASH701945E_M"};
  const std::vector<std::string> suffixes = {"",     "     NONE", "     SCIS", "     LEIT",
                                             "\xB1", " A",        "0"};
  for (int round = 0; round < 100; ++round) {
    const int size = round * 3 % 151;
    const int distinctSuffixes = 1 + static_cast<int>(rng() % suffixes.size());
    std::vector<std::string> names;
    for (int i = 0; i < size; ++i) {
      names.push_back(stems[rng() % stems.size()] + suffixes[rng() % distinctSuffixes]);
    }
    if (round % 3 == 1) std::sort(names.begin(), names.end());
    ExpectSameAsExchangeSort(
        Table(names), "round " + std::to_string(round) + ", " + std::to_string(size) + " antennas");
    if (HasFailure()) return;
  }
}

// A large table of distinct names, most of them apart only after their eighth byte.
TEST(SortAntennasByName, LargeTableOfDistinctNames) {
  std::mt19937 rng(11);
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    names.push_back((i % 2 ? "ANTENNA" : "ANT") + std::to_string(i * 7919 % 100003));
  }
  std::shuffle(names.begin(), names.end(), rng);
  ExpectSameAsExchangeSort(Table(names), "2000 distinct antennas");
}

// Distinct names mixed with a few repeated ones at random places of a larger table.
TEST(SortAntennasByName, FewRepeatedNamesInALargeTable) {
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("ANT" + std::to_string(rng() % 100000));
  for (int i = 0; i < 20; ++i) names[rng() % names.size()] = names[rng() % names.size()];
  ExpectSameAsExchangeSort(Table(names), "600 antennas");
}

// The exchange sort's result without its n * n steps, one repeated name at a time: going
// through the table, a queue takes each record of the name at its back and, for each record of
// a smaller name, sends the record at its front to its back; the records of the name end in
// the order of the queue. Distinct names in their one order.
std::vector<AntennaRecord> QueueReference(const std::vector<AntennaRecord>& t) {
  std::vector<size_t> order(t.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&t](size_t a, size_t b) { return CompareNames(t[a], t[b]) < 0; });
  std::vector<size_t> rank(t.size());  // equal names share one
  for (size_t k = 0; k < order.size(); ++k) {
    const bool bSame = k > 0 && CompareNames(t[order[k]], t[order[k - 1]]) == 0;
    rank[order[k]] = bSame ? rank[order[k - 1]] : k;
  }
  std::vector<AntennaRecord> out;
  for (size_t first = 0; first < order.size();) {
    size_t end = first + 1;
    while (end < order.size() && rank[order[end]] == rank[order[first]]) ++end;
    std::deque<size_t> queue;
    if (end - first == 1) queue.push_back(order[first]);
    for (size_t i = 0; end - first > 1 && i < t.size(); ++i) {
      if (rank[i] == rank[order[first]]) {
        queue.push_back(i);
      } else if (rank[i] < rank[order[first]] && !queue.empty()) {
        queue.push_back(queue.front());
        queue.pop_front();
      }
    }
    for (const size_t i : queue) out.push_back(t[i]);
    first = end;
  }
  return out;
}

// The index of the first record where two tables differ; their size when they do not.
size_t FirstDifference(const std::vector<AntennaRecord>& a, const std::vector<AntennaRecord>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(AntennaRecord)) != 0) return i;
  }
  return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

// Repeated names in tables of an import's size, where the exchange sort itself is too slow to
// compare with: against the queue reference, which is first shown to give the exchange sort's
// result on a smaller table. Before, one pair of equal names made the sort quadratic.
TEST(SortAntennasByName, RepeatedNamesInLargeTablesEqualTheExchangeSort) {
  std::mt19937 rng(50000);
  const auto names = [&rng](int size, int distinct) {
    std::vector<std::string> out;
    for (int i = 0; i < size; ++i) {
      const auto pick = static_cast<unsigned>(rng() % static_cast<unsigned>(distinct));
      out.push_back((pick % 3 ? "TRM" : "LEIAR25.R") + std::to_string(pick * 7919 % 100003));
    }
    return out;
  };
  {
    const std::vector<AntennaRecord> t = Table(names(2000, 40));
    std::vector<AntennaRecord> exchanged = t;
    ExchangeSort(exchanged);
    ASSERT_EQ(FirstDifference(QueueReference(t), exchanged), t.size()) << "the reference";
  }
  struct LargeCase {
    const char* name;
    std::vector<std::string> names;
  };
  std::vector<std::string> onePair;
  for (int i = 0; i < 50000; ++i) onePair.push_back("ANT" + std::to_string(i * 7919 % 1000003));
  std::shuffle(onePair.begin(), onePair.end(), rng);
  onePair[31] = onePair[40000];
  std::vector<std::string> rotatedRuns = names(50000, 300);
  std::sort(rotatedRuns.begin(), rotatedRuns.end());
  std::rotate(rotatedRuns.begin(), rotatedRuns.begin() + 20000, rotatedRuns.end());
  const LargeCase cases[] = {
      {"few names, each on many antennas", names(50000, 300)},
      {"distinct names but one pair", onePair},
      {"sorted runs rotated against each other", rotatedRuns},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AntennaRecord> t = Table(c.names);
    const std::vector<AntennaRecord> expected = QueueReference(t);
    model::SortAntennasByName(t);
    const size_t at = FirstDifference(t, expected);
    ASSERT_EQ(at, t.size()) << model::FieldText(t[at].rinexName) << ", "
                            << model::FieldText(t[at].detailName) << " instead of "
                            << model::FieldText(expected[at].detailName);
  }
}

// Large tables whose names differ anywhere in their first eight bytes, in any bit. Distinct
// names have one ascending order, which the exchange sort gives as well; it is compared with a
// sort of the names as bytes here, the exchange sort being too slow at this size.
struct WideTableCase {
  const char* name;
  int size;
  int differingBytes;  // how many of the first eight bytes vary, from the last one back
  unsigned bitsMask;   // the bits of those bytes that vary
};

class SortAntennasByNameWideTables : public testing::TestWithParam<WideTableCase> {};

TEST_P(SortAntennasByNameWideTables, EqualsTheByteOrder) {
  const WideTableCase& c = GetParam();
  std::mt19937 rng(static_cast<unsigned>(c.size) * 31 + c.bitsMask);
  std::vector<std::string> names;
  std::set<std::string> seen;
  while (static_cast<int>(names.size()) < c.size) {
    std::string name = "ABCDEFGH";
    for (int k = 8 - c.differingBytes; k < 8; ++k) {
      const unsigned byte = (static_cast<unsigned>(name[k]) & ~c.bitsMask) |
                            (static_cast<unsigned>(rng()) & c.bitsMask);
      name[k] = static_cast<char>(byte == 0 ? 1 : byte);
    }
    name += std::to_string(names.size() % 7);  // a tail past the first eight bytes
    if (seen.insert(name).second) names.push_back(name);
  }
  std::vector<AntennaRecord> table = Table(names);
  std::vector<AntennaRecord> expected = table;
  std::stable_sort(
      expected.begin(), expected.end(),
      [](const AntennaRecord& a, const AntennaRecord& b) { return CompareNames(a, b) < 0; });
  model::SortAntennasByName(table);
  ASSERT_EQ(table.size(), expected.size());
  size_t firstDifferent = table.size();
  for (size_t i = 0; i < table.size() && firstDifferent == table.size(); ++i) {
    if (std::memcmp(&table[i], &expected[i], sizeof(AntennaRecord)) != 0) firstDifferent = i;
  }
  EXPECT_EQ(firstDifferent, table.size())
      << c.name << ": first differs at " << firstDifferent << ", "
      << model::FieldText(table[firstDifferent].rinexName) << " instead of "
      << model::FieldText(expected[firstDifferent].rinexName);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SortAntennasByNameWideTables,
    testing::Values(WideTableCase{"all_bytes_all_bits_1100", 1100, 8, 0xFF},
                    WideTableCase{"all_bytes_all_bits_4500", 4500, 8, 0xFF},
                    WideTableCase{"all_bytes_all_bits_9000", 9000, 8, 0xFF},
                    WideTableCase{"top_bits_of_three_bytes_9000", 9000, 3, 0xF0},
                    WideTableCase{"low_bits_of_six_bytes_9000", 9000, 6, 0x07},
                    WideTableCase{"one_bit_of_eight_bytes_250", 250, 8, 0x40}),
    [](const testing::TestParamInfo<WideTableCase>& row) { return std::string(row.param.name); });

}  // namespace
