// Bounded copies and joins: exactly N-1 characters fit a field of N, nothing is ever written
// past the field, and a refused text leaves the field empty instead of cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/BoundedPath.h"

namespace {

constexpr size_t kField = 8;
constexpr size_t kGuard = 8;
constexpr char kGuardByte = '#';

// A field of kField bytes followed by guard bytes that must stay untouched, pre-filled with
// an old text that a refusal has to clear.
struct GuardedField {
  char bytes[kField + kGuard];
  GuardedField() {
    std::memset(bytes, kGuardByte, sizeof bytes);
    std::memcpy(bytes, "old", 4);
  }
  bool GuardIntact() const {
    for (size_t i = kField; i < sizeof bytes; ++i) {
      if (bytes[i] != kGuardByte) return false;
    }
    return true;
  }
  std::string Text() const { return std::string(bytes, strnlen(bytes, kField)); }
};

struct CopyCase {
  const char* name;
  std::string text;
  bool fits;
};

class BoundedPathCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(BoundedPathCopy, FitsOrLeavesFieldEmpty) {
  const CopyCase& row = GetParam();
  GuardedField field;
  EXPECT_EQ(platform::CopyBounded(field.bytes, kField, row.text), row.fits);
  EXPECT_EQ(field.Text(), row.fits ? row.text : std::string());
  EXPECT_EQ(field.bytes[kField - 1], '\0');
  EXPECT_TRUE(field.GuardIntact());
}

INSTANTIATE_TEST_SUITE_P(
    BoundedPath, BoundedPathCopy,
    testing::Values(CopyCase{"Empty", "", true}, CopyCase{"Short", "ab", true},
                    CopyCase{"OneLessThanField", std::string(kField - 1, 'x'), true},
                    CopyCase{"ExactlyField", std::string(kField, 'x'), false},
                    CopyCase{"LongerThanField", std::string(3 * kField, 'x'), false},
                    // A cut at the zero would silently name another file.
                    CopyCase{"HoldsZeroByte", std::string("a\0b", 3), false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BoundedPath, CopyIntoFieldOfOneOrNoneWritesNothingPastIt) {
  char one[2] = {'x', kGuardByte};
  EXPECT_TRUE(platform::CopyBounded(one, 1, ""));
  EXPECT_EQ(one[0], '\0');
  EXPECT_FALSE(platform::CopyBounded(one, 1, "a"));
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(one[1], kGuardByte);

  char none = kGuardByte;
  EXPECT_FALSE(platform::CopyBounded(&none, 0, ""));
  EXPECT_EQ(none, kGuardByte);
}

struct JoinCase {
  const char* name;
  std::string base;
  std::string name2;
  std::string joined;  // empty: refused
};

class BoundedPathJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(BoundedPathJoin, AddsOneSeparatorAndRefusesWhatDoesNotFit) {
  const JoinCase& row = GetParam();
  GuardedField field;
  EXPECT_EQ(platform::JoinPathBounded(field.bytes, kField, row.base, row.name2),
            !row.joined.empty());
  EXPECT_EQ(field.Text(), row.joined);
  EXPECT_TRUE(field.GuardIntact());
}

INSTANTIATE_TEST_SUITE_P(BoundedPath, BoundedPathJoin,
                         testing::Values(JoinCase{"Plain", "abc", "def",
                                                  "abc/def"},  // 7 chars: fits a field of 8
                                         JoinCase{"BaseEndsInSeparator", "abc/", "def", "abc/def"},
                                         JoinCase{"EmptyBase", "", "abcdefg", "abcdefg"},
                                         JoinCase{"RootBase", "/", "abcdef", "/abcdef"},
                                         // The separator is what makes it one too long.
                                         JoinCase{"SeparatorOverflows", "abcd", "def", ""},
                                         JoinCase{"NameOverflows", "a", "bcdefgh", ""},
                                         JoinCase{"ZeroInName", "a", std::string("b\0c", 3), ""}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BoundedPath, JoinsOntoItsOwnFieldContent) {
  // The common form "append to the folder already in the field".
  char field[16];
  ASSERT_TRUE(platform::CopyBounded(field, "/data/cfg"));
  ASSERT_TRUE(platform::JoinPathBounded(field, field, "a.ini"));
  EXPECT_STREQ(field, "/data/cfg/a.ini");
  EXPECT_FALSE(platform::JoinPathBounded(field, field, "b"));  // 17 chars needed
  EXPECT_STREQ(field, "");
}

TEST(BoundedPath, ArrayFormsUseTheWholeArray) {
  char field[4];
  EXPECT_TRUE(platform::CopyBounded(field, "abc"));
  EXPECT_FALSE(platform::CopyBounded(field, "abcd"));
  EXPECT_TRUE(platform::JoinPathBounded(field, "a", "b"));
  EXPECT_STREQ(field, "a/b");
}

}  // namespace
