// The appending ini builder against the document it stands in for: the same writes, from an
// empty file, must give the same bytes, whether they all land at the end or some land before
// it (a section or key written again, names and values that read back otherwise).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/IniAppender.h"
#include "platform/PrivateProfile.h"

namespace platform {
namespace {

// One write: a key's value, or (section nullptr) a line end appended.
struct Op {
  const char* section;
  const char* key;
  const char* value;
};

std::string ByDocument(const std::vector<Op>& ops) {
  IniDocument doc;
  for (const Op& op : ops) {
    if (op.section == nullptr) {
      doc.AppendLineEnd();
    } else {
      doc.SetValue(op.section, op.key, op.value);
    }
  }
  return doc.Serialize();
}

std::string ByAppender(const std::vector<Op>& ops) {
  IniAppender ini;
  for (const Op& op : ops) {
    if (op.section == nullptr) {
      ini.AppendLineEnd();
    } else {
      ini.SetValue(op.section, op.key, op.value);
    }
  }
  return ini.Bytes();
}

constexpr Op kEnd{nullptr, nullptr, nullptr};

TEST(IniAppender, GivesTheDocumentsBytes) {
  struct Case {
    const char* name;
    std::vector<Op> ops;
    const char* expected;
  } cases[] = {
      {"sections and keys appended in order, blank lines between",
       {{"a", "k", "1"}, {"a", "j", "2"}, kEnd, {"b", "k", "3"}},
       "[a]\r\nk=1\r\nj=2\r\n\r\n[b]\r\nk=3\r\n"},
      {"blank lines before the first section",
       {kEnd, kEnd, {"a", "k", "1"}},
       "\r\n\r\n[a]\r\nk=1\r\n"},
      {"a new key of the last section goes before its blank lines",
       {{"a", "k", "1"}, kEnd, kEnd, {"A", "j", "2"}},
       "[a]\r\nk=1\r\nj=2\r\n\r\n\r\n"},
      {"a key written again is replaced in place, keeping its spelling",
       {{"a", "Key", "1"}, {"a", "j", "2"}, {"A", "KEY", "3"}},
       "[a]\r\nKey=3\r\nj=2\r\n"},
      {"a section written again takes its new keys after its own last key",
       {{"s", "k", "1"}, kEnd, {"t", "k", "2"}, kEnd, {"S", "j", "3"}, {"t", "m", "4"}},
       "[s]\r\nk=1\r\nj=3\r\n\r\n[t]\r\nk=2\r\nm=4\r\n\r\n"},
      {"names and values trimmed of blanks as the document trims them",
       {{" a\t", " k ", " v "}, {"a", "k", "w"}},
       "[a]\r\nk=w\r\n"},
      {"a section name holding ']' is read back cut there",
       {{"c]d", "k", "1"}, {"C", "k", "2"}, {"c]d", "j", "3"}},
       "[c]d]\r\nk=2\r\n[c]d]\r\nj=3\r\n"},
      {"a key holding '=' is read back as the key before it",
       {{"a", "x=y", "1"}, {"a", "X", "2"}},
       "[a]\r\nx=2\r\n"},
      {"a value holding a line end reads back as two lines",
       {{"a", "k", "v\r\nj=1"}, {"a", "j", "2"}, {"a", "m", "3"}},
       "[a]\r\nk=v\r\nj=2\r\nm=3\r\n"},
      {"a key that reads as a header",
       {{"a", "[b", "1"}, {"b=1", "k", "2"}, {"a", "n", "3"}},
       "[a]\r\nn=3\r\n[b=1\r\nk=2\r\n"},
      {"CP932 names whose second byte looks like a capital are not folded",
       {{"\x83\x41", "\x83\x61", "1"}, {"\x83\x61", "k", "2"}, {"\x83\x41", "\x83\x41", "3"}},
       "[\x83\x41]\r\n\x83\x61=1\r\n\x83\x41=3\r\n[\x83\x61]\r\nk=2\r\n"},
      {"an empty section name is a section like any other",
       {{"", "k", "1"}, {"a", "k", "2"}, {"", "j", "3"}},
       "[]\r\nk=1\r\nj=3\r\n[a]\r\nk=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ByDocument(c.ops), c.expected) << "the document itself";
    EXPECT_EQ(ByAppender(c.ops), c.expected);
  }
}

// A section past the few keys that are scanned: its keys are looked up, a key written again is
// still found.
TEST(IniAppender, GivesTheDocumentsBytesForLongSections) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("Key" + std::to_string(i));
  for (const size_t again : {size_t{3}, size_t{35}}) {
    SCOPED_TRACE(names[again]);
    std::vector<Op> ops;
    for (const std::string& n : names) ops.push_back({"long", n.c_str(), "1"});
    ops.push_back(kEnd);
    ops.push_back({"LONG", "key40", "2"});
    ops.push_back({"long", names[again].c_str(), "3"});
    ops.push_back({"next", "k", "4"});
    ops.push_back({"next", "k", "5"});
    EXPECT_EQ(ByAppender(ops), ByDocument(ops));
  }
}

// Writes drawn from few names that differ in case, blanks, brackets, line ends and CP932 bytes,
// so that most of them land before the end or read back otherwise.
TEST(IniAppender, GivesTheDocumentsBytesForMixedWrites) {
  const char* sections[] = {"a", "A", " a", "b", "c]d", "\x83\x41", "\x83\x61", "", "x\ny"};
  const char* keys[] = {"k", "K", "j", " j ", "x=y", "[b", "\x83\x41", ";c", ""};
  const char* values[] = {"1", " 2 ", "\"q\"", "v\r\nk=9", "", "[s]"};
  std::mt19937 rng(20240611);
  for (int round = 0; round < 200; ++round) {
    std::vector<Op> ops;
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) {
      if (rng() % 5 == 0) {
        ops.push_back(kEnd);
        continue;
      }
      // Mostly the first names, so that the writes meet again.
      const size_t s = rng() % 3 == 0 ? rng() % std::size(sections) : rng() % 3;
      const size_t k = rng() % 3 == 0 ? rng() % std::size(keys) : rng() % 3;
      ops.push_back({sections[s], keys[k], values[rng() % std::size(values)]});
    }
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(ByAppender(ops), ByDocument(ops));
  }
}

}  // namespace
}  // namespace platform
