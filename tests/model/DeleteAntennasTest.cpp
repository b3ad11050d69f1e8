// Deleting antennas from the tables: which records go, what becomes of their links.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/DeleteAntennas.h"
#include "model/FixedText.h"
#include "support/Records.h"

namespace {

using model::AntennaTables;

// Ten antennas ANT0..ANT9 of the types 100..109.
AntennaTables TenAntennas() {
  AntennaTables t;
  for (int i = 0; i < 10; ++i)
    t.antennas.push_back(testsupport::Antenna(100 + i, "ANT" + std::to_string(i)));
  // The records are added directly, so dirty is still 0 and a test can tell what the deletion
  // itself marked.
  return t;
}

std::vector<std::string> Names(const AntennaTables& t) {
  std::vector<std::string> names;
  for (const model::AntennaRecord& a : t.antennas)
    names.emplace_back(model::FieldText(a.rinexName));
  return names;
}

struct DeleteCase {
  const char* name;
  std::vector<int> indexes;
  // The names left over, in table order: deleting must not reorder the remaining records.
  std::vector<std::string> left;
};

class DeleteAntennasRows : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteAntennasRows, RemovesExactlyThoseRecords) {
  AntennaTables t = TenAntennas();
  ASSERT_TRUE(model::DeleteAntennas(t, GetParam().indexes).ok());
  EXPECT_EQ(Names(t), GetParam().left);
  // An empty list succeeds without marking the table, so it causes no needless save.
  EXPECT_EQ(t.dirty, GetParam().indexes.empty() ? 0u : model::kDirtyAntennas);
}

// Indexes refer to the table as it was before the call. Erasing 7, 2, 5 one by one in that order
// would hit ANT6 with the last, as ANT5 has moved to index 4 by then. A repeated index counts
// once: {3, 3, 0, 3} removes two records.
INSTANTIATE_TEST_SUITE_P(
    Indexes, DeleteAntennasRows,
    testing::Values(DeleteCase{"none",
                               {},
                               {"ANT0", "ANT1", "ANT2", "ANT3", "ANT4", "ANT5", "ANT6", "ANT7",
                                "ANT8", "ANT9"}},
                    DeleteCase{"seven_two_five",
                               {7, 2, 5},
                               {"ANT0", "ANT1", "ANT3", "ANT4", "ANT6", "ANT8", "ANT9"}},
                    DeleteCase{"duplicates_once",
                               {3, 3, 0, 3},
                               {"ANT1", "ANT2", "ANT4", "ANT5", "ANT6", "ANT7", "ANT8", "ANT9"}},
                    DeleteCase{"first_and_last",
                               {9, 0},
                               {"ANT1", "ANT2", "ANT3", "ANT4", "ANT5", "ANT6", "ANT7", "ANT8"}},
                    DeleteCase{"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}}),
    [](const testing::TestParamInfo<DeleteCase>& row) { return std::string(row.param.name); });

struct RefusedCase {
  const char* name;
  std::vector<int> indexes;
  // The trailing space ends the number, so "antenna 10 " does not match a message about antenna
  // 100.
  const char* named;  // what the message must name
};

class DeleteAntennasRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(DeleteAntennasRefused, NamesTheIndexAndChangesNothing) {
  AntennaTables t = TenAntennas();
  // This link belongs to antenna 1, a valid index that two of the cases list before the bad one.
  // Its type stays 101 only if the indexes are checked before anything is changed.
  t.links.push_back(testsupport::LinkOf(t.antennas[1], "J1"));
  const platform::Result<> r = model::DeleteAntennas(t, GetParam().indexes);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find(GetParam().named), std::string::npos) << r.message();
  EXPECT_EQ(t.antennas.size(), 10u);
  EXPECT_EQ(t.links[0].type, 101);
  EXPECT_EQ(t.dirty, 0u);
}

INSTANTIATE_TEST_SUITE_P(Indexes, DeleteAntennasRefused,
                         testing::Values(RefusedCase{"past_the_end", {1, 10}, "antenna 10 "},
                                         RefusedCase{"negative", {-1}, "antenna -1 "},
                                         RefusedCase{"far_out", {1, 2, 12345}, "antenna 12345 "}),
                         [](const testing::TestParamInfo<RefusedCase>& row) {
                           // The row name becomes part of the test's name, where googletest
                           // accepts letters, digits and underscores.
                           return std::string(row.param.name);
                         });

TEST(DeleteAntennas, ClearsTheFirstLinkOfTypeAndNameOnly) {
  AntennaTables t = TenAntennas();
  const model::AntennaRecord deleted = t.antennas[4];
  t.links.push_back(testsupport::LinkOf(t.antennas[3], "J3"));
  t.links.push_back(testsupport::LinkOf(deleted, "J4a"));
  t.links.push_back(testsupport::LinkOf(deleted, "J4b"));
  model::JsimLinkRecord otherType = testsupport::LinkOf(deleted, "J4c");
  // Same name but another type: a match needs both, so this link must survive.
  otherType.type = 999;
  t.links.push_back(otherType);
  ASSERT_TRUE(model::DeleteAntennas(t, std::vector<int>{4}).ok());

  ASSERT_EQ(t.links.size(), 4u);  // the link stays in the table
  EXPECT_EQ(t.links[0].type, 103);
  EXPECT_EQ(t.links[1].type, 0);
  const char zeros[20] = {};
  // Compares the whole 20 bytes, so a name cut short by a single zero at its start would not pass.
  EXPECT_EQ(std::memcmp(t.links[1].rinexName, zeros, 20), 0);
  // Type and antenna name are cleared, while the link's own jsimName is kept.
  EXPECT_EQ(model::FieldText(t.links[1].jsimName), "J4a");
  EXPECT_EQ(t.links[2].type, 104);  // only the first link of that antenna
  EXPECT_EQ(t.links[3].type, 999);
  // The links changed, yet only the antennas are marked for the save.
  EXPECT_EQ(t.dirty, model::kDirtyAntennas);
}

// Two deleted antennas of the same type and name clear two links, the later index first.
TEST(DeleteAntennas, SameAntennaTwiceClearsTwoLinks) {
  AntennaTables t = TenAntennas();
  // Copies the whole record, so indexes 2 and 6 both hold type 102 with one name.
  t.antennas[6] = t.antennas[2];
  t.links.push_back(testsupport::LinkOf(t.antennas[2], "JA"));
  t.links.push_back(testsupport::LinkOf(t.antennas[2], "JB"));
  t.links.push_back(testsupport::LinkOf(t.antennas[2], "JC"));
  // A cleared link has type 0 and no longer matches, so the second deletion moves on from JA to JB
  // or the reverse. JC is left because there are just two deletions.
  ASSERT_TRUE(model::DeleteAntennas(t, std::vector<int>{2, 6}).ok());
  EXPECT_EQ(t.links[0].type, 0);
  EXPECT_EQ(t.links[1].type, 0);
  EXPECT_EQ(t.links[2].type, 102);
  EXPECT_EQ(t.antennas.size(), 8u);
}

}  // namespace
