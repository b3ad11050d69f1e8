// Tests of the private-profile layer on real files: reads by key, whole-section and
// section-name lists and their buffer limits, the per-key write semantics, the batch writer
// against single writes, and input that is not a well-formed ini file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PrivateProfile.h"
#include "support/Child.h"
#include "support/TestSupport.h"

namespace platform {
namespace {

using namespace std::literals;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Checks the private-profile reads and writes on real files and on documents held in memory.
// Tables of small ini texts drive the reads by key, the lists copied into caller buffers and the
// writes. The same writes go once through single calls and once through the batch writer with one
// commit, and the two resulting files must agree byte for byte. Buffers get spare bytes filled
// with kGuard behind the size that is announced, so a write past the end shows. The last part
// feeds in malformed bytes, which must come back unchanged.
constexpr char kGuard = '#';

// Returns the path of the file it has written. A second call with the same name writes the same
// path again, which the loops over cases count on; tests that need two files side by side pass a
// name for each.
std::string MakeIni(const TempDir& dir, std::string_view bytes, std::string_view name = "t.ini") {
  const std::string path = dir.File(name);
  WriteFile(path, bytes);
  return path;
}

// ---------------------------------------------------------------------------------------------
// Reads by key

struct ReadCase {
  const char* name;
  // Views instead of C strings, so a case can hold zero bytes. Such a literal needs the sv suffix,
  // because the plain conversion stops at the first zero.
  std::string_view file;
  std::string_view section;
  std::string_view key;
  std::string_view def;
  std::string_view expected;
};

// A value is trimmed first and then loses at most one matching pair of quotes. So " \" v \" "
// becomes "\" v \"" and then " v " with its inner blanks kept, and ""v"" becomes "v" with one pair
// left. The default is used when the key isn't found, not when its value is empty, and it loses
// its blanks at the end but not those in front.
const ReadCase kReadCases[] = {
    {"missing section gives the default", "[a]\r\nk=v\r\n", "b", "k", "def", "def"},
    {"missing key gives the default", "[a]\r\nk=v\r\n", "a", "x", "def", "def"},
    {"default loses trailing blanks only", "[a]\r\n", "a", "x", " d e  ", " d e"},
    {"value trimmed of blanks and tabs", "[a]\r\nk = \t v w \t\r\n", "a", "k", "", "v w"},
    {"double quotes stripped after trimming", "[a]\r\nk= \" v \" \r\n", "a", "k", "", " v "},
    {"single quotes stripped", "[a]\r\nk='v'\r\n", "a", "k", "", "v"},
    {"only one pair of quotes stripped", "[a]\r\nk=\"\"v\"\"\r\n", "a", "k", "", "\"v\""},
    {"mismatched quotes kept", "[a]\r\nk=\"v'\r\n", "a", "k", "", "\"v'"},
    {"lone quote kept", "[a]\r\nk=\"\r\n", "a", "k", "", "\""},
    {"empty value is not the default", "[a]\r\nk=\r\n", "a", "k", "def", ""},
    {"equals sign inside the value", "[a]\r\nk=a=b\r\n", "a", "k", "", "a=b"},
    {"names trimmed in file and query", "[ a b ]\r\n\t k 1 = v\r\n", " a b\t", "k 1 ", "", "v"},
    {"ASCII case ignored in names", "[Antenna]\r\nRadome=NONE\r\n", "aNTENNA", "RADOME", "",
     "NONE"},
    // 0x83 0x41 and 0x83 0x61 are two different katakana; folding the second byte would make
    // the first section answer for both.
    {"CP932 second byte is not folded", "[\x83\x41]\r\nk=1\r\n[\x83\x61]\r\nk=2\r\n", "\x83\x61",
     "k", "", "2"},
    {"ASCII letters around CP932 fold", "[Ab\x83\x41]\r\nk=1\r\n", "aB\x83\x41", "k", "", "1"},
    {"CP932 second byte ']' stays in the name", "[\x81]]\r\nk=1\r\n", "\x81]", "k", "", "1"},
    {"lead byte at the end of a key name", "[a]\r\nk\x81=v\r\n", "a", "K\x81", "", "v"},
    {"first matching section wins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=3\r\n", "a", "k", "", "1"},
    {"later section of the same name unseen", "[a]\r\nk=1\r\n[A]\r\nj=3\r\n", "a", "j", "d", "d"},
    {"first matching key wins", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "", "1"},
    {"comment is not a key", "[a]\r\n;k=1\r\n", "a", ";k", "d", "d"},
    {"indented comment is not a key", "[a]\r\n  ;k=1\r\n", "a", ";k", "d", "d"},
    {"line without '=' is not a key", "[a]\r\nk\r\n", "a", "k", "d", "d"},
    {"keys before any section belong to none", "k=1\r\n[a]\r\n", "a", "k", "d", "d"},
    {"empty section name does not reach the top", "k=1\r\n[a]\r\n", "", "k", "d", "d"},
    {"empty section name is a section", "[]\r\nk=1\r\n", "", "k", "", "1"},
    {"text after the closing bracket ignored", "[a] x=2\r\nk=1\r\n", "a", "k", "", "1"},
    {"LF line ends", "[a]\nk=1\nj=2\n", "a", "j", "", "2"},
    {"last line without line end", "[a]\r\nk=1", "a", "k", "", "1"},
    {"NUL bytes are ordinary bytes", "[a\0b]\r\nk\0=v\0w\r\n"sv, "a\0b"sv, "k\0"sv, "", "v\0w"sv},
};

TEST(PrivateProfile, ReadsByKey) {
  TempDir dir;
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    const IniFile file(MakeIni(dir, c.file));
    EXPECT_EQ(file.GetString(c.section, c.key, c.def), c.expected);

    char buf[64];
    // The returned length leaves out the closing zero, which therefore stands at buf[n]. The text
    // is compared by length because a value may hold a zero itself: "v\0w" gives n = 3.
    const uint32_t n = file.GetString(c.section, c.key, c.def, buf, sizeof buf);
    EXPECT_EQ(std::string_view(buf, n), c.expected);
    EXPECT_EQ(buf[n], '\0');
  }
}

TEST(PrivateProfile, MissingFileReadsAsEmpty) {
  TempDir dir;
  const IniFile file(dir.File("absent.ini"));
  EXPECT_FALSE(file.Exists());
  // The rule for defaults holds without a file too: "def " comes back without its trailing blank.
  EXPECT_EQ(file.GetString("a", "k", "def "), "def");
  EXPECT_EQ(file.GetInt("a", "k", 7), 7);
  // An empty list returns 0 but still writes two zeros, and the guard characters make sure that
  // these zeros come from the call.
  char buf[4] = {kGuard, kGuard, kGuard, kGuard};
  EXPECT_EQ(file.GetSectionNames(buf, sizeof buf), 0u);
  EXPECT_EQ(std::string_view(buf, 2), "\0\0"sv);
}

TEST(PrivateProfile, GetIntReadsLeadingDecimalDigits) {
  struct Case {
    const char* name;
    std::string_view line;
    int expected;
  };
  // The default 99 differs from the other expected values, so a row shows whether the value or the
  // default was used. An empty value gives the default, while a text without digits counts as a
  // number and reads as 0. Quotes are gone before the digits are read.
  const Case cases[] = {
      {"plain number", "k=42", 42},
      {"negative number", "k=-7", -7},
      {"digits then text", "k= 12abc ", 12},
      {"quoted number", "k=\"5\"", 5},
      {"no digits reads as zero", "k=abc", 0},
      {"empty value gives the default", "k=", 99},
      {"too large is clamped", "k=99999999999", INT_MAX},
      {"too small is clamped", "k=-99999999999", INT_MIN},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IniFile file(MakeIni(dir, "[a]\r\n" + std::string(c.line) + "\r\n"));
    EXPECT_EQ(file.GetInt("a", "k", 99), c.expected);
  }
  // The section exists but holds no key, so here the default stands for a missing key and not for
  // an empty value.
  const IniFile file(MakeIni(dir, "[a]\r\n"));
  EXPECT_EQ(file.GetInt("a", "k", 99), 99);
}

// ---------------------------------------------------------------------------------------------
// Buffers: nothing is ever written past size chars.

struct BufferCase {
  const char* name;
  uint32_t size;
  // For the section and name lists a cut shows as size - 2, even if less text was stored. A size
  // of 7 returns 5 although the first line didn't fit and the buffer starts with two zeros.
  uint32_t expectedReturn;
  std::string_view expectedStart;  // what buf must start with (zeros included)
};

// Calls fill with a buffer of size chars followed by guard chars and checks the result.
template <class Fill>
void CheckBuffer(const BufferCase& c, Fill fill) {
  SCOPED_TRACE(c.name);
  // The 16 guard characters sit directly behind the announced size. They also give a case of size
  // 0 a valid pointer to pass.
  std::vector<char> buf(c.size + 16, kGuard);
  const uint32_t n = fill(buf.data(), c.size);
  EXPECT_EQ(n, c.expectedReturn);
  // Has to hold before the view below is built, since a longer expected start would reach into the
  // guard characters and compare them as content.
  ASSERT_LE(c.expectedStart.size(), c.size);
  EXPECT_EQ(std::string_view(buf.data(), c.expectedStart.size()), c.expectedStart);
  EXPECT_EQ(std::string(buf.begin() + c.size, buf.end()), std::string(16, kGuard))
      << "written past the buffer";
}

TEST(PrivateProfile, GetStringCutsToTheBuffer) {
  TempDir dir;
  const IniFile file(MakeIni(dir, "[a]\r\nk=hello\r\n"));
  // The result counts the characters stored without the zero. "hello" needs 6 bytes and returns 5;
  // with 3 bytes it is cut to "he" and returns 2, so a cut gives size - 1 here.
  const BufferCase cases[] = {
      {"size 0 writes nothing", 0, 0, ""},        {"size 1 holds only the zero", 1, 0, "\0"sv},
      {"size 3 holds two chars", 3, 2, "he\0"sv}, {"exact fit", 6, 5, "hello\0"sv},
      {"larger buffer", 40, 5, "hello\0"sv},
  };
  for (const BufferCase& c : cases) {
    CheckBuffer(c,
                [&](char* buf, uint32_t size) { return file.GetString("a", "k", "", buf, size); });
  }
}

// Lines: k1="a" (7 with its zero), plain text (11), k2=b (5); then the final zero.
constexpr std::string_view kSectionFile =
    "top=0\r\n[s]\r\nk1 = \"a\" \r\n;c=1\r\n\r\n  plain text \r\nk2=b\r\n[t]\r\nx=1\r\n";
// Blanks around the key and the value are gone but the quotes stay, unlike in a read by key. The
// comment, the blank line, "top=0" above the first header and the lines of [t] are left out. The
// lengths are 7 + 11 + 5 and the final zero, 24 bytes in all.
constexpr std::string_view kSectionList = "k1=\"a\"\0plain text\0k2=b\0\0"sv;

TEST(PrivateProfile, GetSectionListsLinesWithoutComments) {
  TempDir dir;
  const IniFile file(MakeIni(dir, kSectionFile));
  // The list needs 24 bytes and returns 23, its length without the final zero. With 23 bytes the
  // last line is dropped whole instead of being cut, and the result is 23 - 2 = 21. Eight bytes
  // hold the first line's 7 and the final zero; 7 bytes hold no line at all.
  const BufferCase cases[] = {
      {"whole list", 100, 23, kSectionList},
      {"exact fit", 24, 23, kSectionList},
      {"one char short drops the last line", 23, 21, "k1=\"a\"\0plain text\0\0"sv},
      {"room for the first line only", 8, 6, "k1=\"a\"\0\0"sv},
      {"first line does not fit", 7, 5, "\0\0"sv},
      {"size 2", 2, 0, "\0\0"sv},
      {"size 1", 1, 0, "\0"sv},
      {"size 0", 0, 0, ""},
  };
  for (const BufferCase& c : cases) {
    // Asked for as "S" while the file says [s], so the list follows the same case rule as the
    // reads by key.
    CheckBuffer(c, [&](char* buf, uint32_t size) { return file.GetSection("S", buf, size); });
  }
  CheckBuffer({"missing section is an empty list", 10, 0, "\0\0"sv},
              [&](char* buf, uint32_t size) { return file.GetSection("none", buf, size); });
}

TEST(PrivateProfile, GetSectionNamesListsHeadersInFileOrder) {
  TempDir dir;
  // The commented header ";[x]" is no section, and the blanks inside the brackets of "[ B c ]" are
  // trimmed at both ends but kept in the middle.
  const IniFile file(MakeIni(dir, "top=1\r\n[a]\r\nk=1\r\n[ B c ]\r\n;[x]\r\n[A]\r\n"));
  // The names take 2 + 4 + 2 bytes with their zeros and 1 more for the final zero, so 9 bytes are
  // needed and 8 are returned. With 8 bytes "A" is dropped and the result is 8 - 2 = 6. The first
  // two names need 2 + 4 + 1 = 7 bytes, which is why size 7 still holds both.
  const BufferCase cases[] = {
      {"whole list keeps repeated names", 20, 8, "a\0B c\0A\0\0"sv},
      {"one char short drops the last name", 8, 6, "a\0B c\0\0"sv},
      {"no room to spare", 7, 5, "a\0B c\0\0"sv},
      {"room for the first name only", 6, 4, "a\0\0"sv},
      {"size 2", 2, 0, "\0\0"sv},
      {"size 1", 1, 0, "\0"sv},
      {"size 0", 0, 0, ""},
  };
  for (const BufferCase& c : cases) {
    CheckBuffer(c, [&](char* buf, uint32_t size) { return file.GetSectionNames(buf, size); });
  }
}

TEST(PrivateProfile, SingleCallReadsListNamesForNullArguments) {
  TempDir dir;
  const std::string path = MakeIni(dir, "[a]\r\nk=1\r\n;c=2\r\nplain\r\nj = 2\r\n[b]\r\n");
  char buf[32];
  // A null section asks for the section names and, below, a null key asks for the key names of a
  // section. The result 4 counts two names of one letter with their zeros, and the view of 5 takes
  // in the final zero.
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, nullptr, buf, sizeof buf, path), 4u);
  EXPECT_EQ(std::string_view(buf, 5), "a\0b\0\0"sv);
  // The key list leaves out the comment and the line without '='. It gives names without the
  // blanks around them, as "j = 2" shows.
  EXPECT_EQ(GetPrivateProfileString("A", nullptr, nullptr, buf, sizeof buf, path), 4u);
  EXPECT_EQ(std::string_view(buf, 5), "k\0j\0\0"sv);
  EXPECT_EQ(GetPrivateProfileString("a", "J", nullptr, buf, sizeof buf, path), 1u);
  EXPECT_STREQ(buf, "2");
  // A null default reads as an empty string, so a missing key returns 0 and leaves a closed empty
  // buffer.
  EXPECT_EQ(GetPrivateProfileString("a", "none", nullptr, buf, sizeof buf, path), 0u);
  EXPECT_STREQ(buf, "");
}

// ---------------------------------------------------------------------------------------------
// Writes

struct WriteOp {
  const char* section;
  const char* key;    // nullptr deletes the section
  const char* value;  // nullptr deletes the key
};

struct WriteCase {
  const char* name;
  // A missing file and an empty one are separate starting points: nullopt creates nothing, while
  // an empty view creates a file of 0 bytes.
  std::optional<std::string_view> initial;  // nullopt: no file yet
  std::vector<WriteOp> ops;
  std::string_view expected;
};

// A new key goes behind the last key line of the first section of that name, or right behind the
// header if there is none. With x=1, a comment and a blank line, z lands after x=1 and w after z.
// A replaced line keeps the key's spelling and its line end. Text is read back as the file now
// gives it: "v\r" on a line ended by LF makes that line end in CRLF, so writing "w" next gives
// "k=w\r\n".
const std::vector<WriteCase>& WriteCases() {
  static const std::vector<WriteCase> cases = {
      {"new file holds the new section", std::nullopt, {{"s", "k", "v"}}, "[s]\r\nk=v\r\n"},
      {"new section appended without a blank line",
       "[a]\r\nx=1\r\n"sv,
       {{"b", "k", "v"}, {"c", "k", "w"}},
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n[c]\r\nk=w\r\n"},
      {"blank line already at the end is kept, none added",
       "[a]\r\nx=1\r\n\r\n"sv,
       {{"b", "k", "v"}},
       "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"last line without line end gets one first",
       "[a]\r\nx=1"sv,
       {{"b", "k", "v"}},
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new key after the last key, before blank lines and comments",
       "[a]\r\nx=1\r\n;note\r\n\r\n[b]\r\ny=2\r\n"sv,
       {{"a", "z", "3"}, {"A", "w", "4"}},
       "[a]\r\nx=1\r\nz=3\r\nw=4\r\n;note\r\n\r\n[b]\r\ny=2\r\n"},
      {"new key in an empty section right after the header",
       "[a]\r\n\r\n;only a comment\r\n[b]\r\n"sv,
       {{"a", "k", "v"}},
       "[a]\r\nk=v\r\n\r\n;only a comment\r\n[b]\r\n"},
      {"header as the last line without line end", "[a]"sv, {{"a", "k", "v"}}, "[a]\r\nk=v\r\n"},
      {"line without '=' is not a key to insert after",
       "[a]\r\nx=1\r\nplain\r\n"sv,
       {{"a", "y", "2"}},
       "[a]\r\nx=1\r\ny=2\r\nplain\r\n"},
      {"replaced in place keeping the key as written and the line end",
       "[a]\n  Key = old ;x\nother=1\n"sv,
       {{"A", "KEY", "new"}},
       "[a]\nKey=new\nother=1\n"},
      {"replacing the last line keeps it without line end",
       "[a]\r\nk=1"sv,
       {{"a", "k", "2"}},
       "[a]\r\nk=2"},
      {"commented key is not replaced",
       "[a]\r\n;k=1\r\n"sv,
       {{"a", "k", "2"}},
       "[a]\r\nk=2\r\n;k=1\r\n"},
      {"writes land in the first of two sections of one name",
       "[a]\r\nx=1\r\n[b]\r\n[a]\r\ny=2\r\n"sv,
       {{"a", "z", "3"}, {"a", "y", "9"}},
       "[a]\r\nx=1\r\nz=3\r\ny=9\r\n[b]\r\n[a]\r\ny=2\r\n"},
      {"delete key removes its line only",
       "[a]\r\nx=1\r\ny=2\r\n;c\r\n"sv,
       {{"a", "X", nullptr}},
       "[a]\r\ny=2\r\n;c\r\n"},
      {"delete of a missing key or section changes nothing",
       "[a]\nx=1"sv,
       {{"a", "y", nullptr}, {"b", "x", nullptr}, {"b", nullptr, nullptr}},
       "[a]\nx=1"},
      {"delete section removes everything up to the next header",
       "top\r\n[a]\r\nx=1\r\n;c\r\n\r\n[b]\r\ny=2\r\n"sv,
       {{"A", nullptr, nullptr}},
       "top\r\n[b]\r\ny=2\r\n"},
      {"delete section removes the first of two of one name",
       "[a]\r\nx=1\r\n[a]\r\nx=2\r\n"sv,
       {{"a", nullptr, nullptr}},
       "[a]\r\nx=2\r\n"},
      {"deleting the last section keeps the line end given before",
       "[a]\r\nx=1"sv,
       {{"b", "k", "v"}, {"b", nullptr, nullptr}},
       "[a]\r\nx=1\r\n"},
      {"untouched bytes survive: CP932, mixed line ends, garbage",
       "\x83\x41\x83\x93\r\n[s]\n  x = \x82\xa0 \r\n; \x81]\r\n\0bin\xff\n[t]\r\ny=1"sv,
       {{"t", "z", "2"}, {"s", "x", "\x82\xa2"}},
       "\x83\x41\x83\x93\r\n[s]\nx=\x82\xa2\r\n; \x81]\r\n\0bin\xff\n[t]\r\ny=1\r\nz=2\r\n"sv},
      {"a value holding a line end is read back as the file gives it",
       "[a]\r\nk=1\r\n"sv,
       {{"a", "k", "x\r\nj=2"}, {"a", "j", "3"}},
       "[a]\r\nk=x\r\nj=3\r\n"},
      {"a value ending in CR on an LF line ends the line in CRLF",
       "[a]\nk=1\n"sv,
       {{"a", "k", "v\r"}, {"a", "k", "w"}},
       "[a]\nk=w\r\n"},
      {"a key holding '=' is read back as the key before it",
       "[a]\r\n"sv,
       {{"a", "x=y", "1"}, {"a", "X", "2"}},
       "[a]\r\nx=2\r\n"},
      {"a section name holding ']' is read back cut there",
       ""sv,
       {{"c]d", "k", "1"}, {"C", "k", "2"}},
       "[c]d]\r\nk=2\r\n"},
      {"CP932 names written as given",
       ""sv,
       {{"\x83\x41\x83\x93", "\x83\x61", "1"}, {"\x83\x41\x83\x93", "\x83\x41", "2"}},
       "[\x83\x41\x83\x93]\r\n\x83\x61=1\r\n\x83\x41=2\r\n"},
  };
  return cases;
}

bool ApplyWrite(const WriteOp& op, const std::string& path) {
  return WritePrivateProfileString(op.section, op.key, op.value, path);
}

void ApplyBatch(const WriteOp& op, IniBatchWriter* w) {
  // The key is tested before the value because deleting a section has null in both; the other
  // order would pass a null key to DeleteKey.
  if (op.key == nullptr) {
    w->DeleteSection(op.section);
  } else if (op.value == nullptr) {
    w->DeleteKey(op.section, op.key);
  } else {
    w->WriteString(op.section, op.key, op.value);
  }
}

TEST(PrivateProfile, WritesFollowThePerKeyRules) {
  for (const WriteCase& c : WriteCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string single = dir.File("single.ini");
    const std::string batch = dir.File("batch.ini");
    if (c.initial) {
      WriteFile(single, *c.initial);
      WriteFile(batch, *c.initial);
    }
    // The initial bytes are in place before the writer is made, so it finds them whether it reads
    // the file now or at the commit.
    IniBatchWriter writer(batch);
    for (const WriteOp& op : c.ops) {
      // Both ways get the operations in the same order, and a delete that finds nothing still has
      // to report success on the single way.
      EXPECT_TRUE(ApplyWrite(op, single));
      ApplyBatch(op, &writer);
    }
    // The batch file is compared after this call, which is what puts the gathered writes into it.
    const Result<> committed = writer.Commit();
    ASSERT_TRUE(committed.ok()) << committed.message();
    EXPECT_EQ(ReadFile(single), c.expected) << "single writes";
    EXPECT_EQ(ReadFile(batch), c.expected) << "batch writer";
  }
}

TEST(PrivateProfile, DeletingWhatIsMissingCreatesNoFile) {
  TempDir dir;
  const std::string path = dir.File("absent.ini");
  // Both deletes have nothing to do and return true; a missing file must not turn into an empty
  // one because of them.
  EXPECT_TRUE(WritePrivateProfileString("a", "k", nullptr, path));
  EXPECT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, path));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PrivateProfile, DocumentReadsSeeItsOwnWrites) {
  IniDocument doc = IniDocument::Parse("[a]\r\nk=1\r\n;c\r\nplain\r\n");
  // Written with blanks and quotes: the line becomes j="q", trimmed, and Find strips the quotes to
  // give q. The expected section lines below therefore show the quotes while the value doesn't.
  doc.SetValue("A", "j", " \"q\" ");
  doc.SetValue("b", "x", "2");
  doc.SetValue("a", "K", "3");
  // Find gives a null pointer for what is missing, so this stops the test before the pointer is
  // followed.
  ASSERT_NE(doc.Find("a", "j"), nullptr);
  EXPECT_EQ(*doc.Find("a", "j"), "q");
  EXPECT_EQ(*doc.Find("a", "k"), "3");
  EXPECT_EQ(*doc.Find("B", "X"), "2");
  // j was inserted behind k, the section's last key, and so ahead of the comment and "plain"; the
  // third write replaced k where it stood. That gives the order k, j, then "plain".
  EXPECT_EQ(doc.KeyNames("a"), (std::vector<std::string>{"k", "j"}));
  EXPECT_EQ(doc.SectionLines("a"), (std::vector<std::string>{"k=3", "j=\"q\"", "plain"}));
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"a", "b"}));
  doc.DeleteKey("a", "k");
  EXPECT_EQ(doc.Find("a", "k"), nullptr);
  EXPECT_EQ(*doc.Find("a", "j"), "q");
  // Takes the comment and "plain" along with the keys, so the text left over begins directly with
  // [b].
  doc.DeleteSection("a");
  EXPECT_FALSE(doc.HasSection("a"));
  EXPECT_EQ(doc.Serialize(), "[b]\r\nx=2\r\n");

  // Copies are independent of each other.
  IniDocument copy = doc;
  copy.SetValue("b", "x", "changed");
  EXPECT_EQ(*doc.Find("b", "x"), "2");
}

// The key lines of a section, each with its line in the text read: what a reader names in its
// warnings. A second section of the name and a line without '=' give none; a line written since
// has no number.
TEST(PrivateProfile, KeyLinesGiveEachKeyWithItsLineNumber) {
  IniDocument doc = IniDocument::Parse(
      "k=0\r\n[A]\r\n; note\r\n k = \"v\" \r\nplain\r\nk=again\n[b]\nj=1\n[a]\nz=2\nlast=3");
  const std::vector<IniKeyLine> a = doc.KeyLines(" a ");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].name, "k");
  // raw is the trimmed text with its quotes and value is the same text without them.
  EXPECT_EQ(a[0].raw, "\"v\"");
  EXPECT_EQ(a[0].value, "v");
  EXPECT_EQ(a[0].number, 4);
  // A key that is repeated in the section is listed again, although a read by key would stop at
  // the first one.
  EXPECT_EQ(a[1].value, "again");
  EXPECT_EQ(a[1].number, 6);
  ASSERT_EQ(doc.KeyLines("B").size(), 1u);
  EXPECT_EQ(doc.KeyLines("B")[0].number, 8);
  EXPECT_TRUE(doc.KeyLines("missing").empty());

  doc.SetValue("b", "j", "changed");
  doc.SetValue("b", "new", "x");
  const std::vector<IniKeyLine> b = doc.KeyLines("b");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].value, "changed");
  EXPECT_EQ(b[0].number, 0);
  EXPECT_EQ(b[1].number, 0);
}

// A deterministic mix of writes over few names, so that sections repeat, keys collide in case,
// deletes hit and miss; one write in ten reads back differently from how it was asked (a key
// holding '=' or starting a comment or header, a value holding a line end, a name holding ']').
std::vector<WriteOp> MixedOps() {
  static const char* const kSections[] = {"A", "a", "B", "\x83\x41", "\x83\x61", ""};
  static const char* const kKeys[] = {"k", "K", "j", "n1", "n2", "\x83\x41", "\x83\x61"};
  static const char* const kValues[] = {"1", " 2 ", "\"q\"", "", "\x82\xa0"};
  static const char* const kOddSections[] = {"c]d", "e\r\nf"};
  static const char* const kOddKeys[] = {"x=y", ";c", "[h"};
  static const char* const kOddValues[] = {"multi\r\nline=1", "v\r", "w\n[B]"};
  std::vector<WriteOp> ops;
  // A fixed start value makes the list the same in each run, so a failure can be repeated.
  uint32_t state = 12345;
  auto next = [&state](size_t n) {
    // Unsigned arithmetic wraps round modulo 2^32 by definition. The result is taken from the
    // upper half because the low bits of such a generator repeat after a short period.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int i = 0; i < 300; ++i) {
    // Each pass makes six draws whichever branches it takes: this one, the odd part, section, key,
    // value and kind. Adding or dropping a draw changes the operations that follow.
    const bool bOdd = next(10) == 0;
    const size_t oddPart = next(3);
    const char* section = bOdd && oddPart == 0 ? kOddSections[next(std::size(kOddSections))]
                                               : kSections[next(std::size(kSections))];
    const char* key =
        bOdd && oddPart == 1 ? kOddKeys[next(std::size(kOddKeys))] : kKeys[next(std::size(kKeys))];
    const char* value = bOdd && oddPart == 2 ? kOddValues[next(std::size(kOddValues))]
                                             : kValues[next(std::size(kValues))];
    // Out of 25 values, 0 deletes the section, 1 to 3 delete the key and the remaining 21 write.
    // Over 300 passes that is roughly 12, 36 and 252.
    const size_t kind = next(25);
    if (kind == 0) {
      ops.push_back({section, nullptr, nullptr});
    } else if (kind < 4) {
      ops.push_back({section, key, nullptr});
    } else {
      ops.push_back({section, key, value});
    }
  }
  return ops;
}

TEST(PrivateProfileBatchWriter, EqualsSingleWritesByteForByte) {
  // The starting texts cover an empty file; mixed line ends with a comment that has no line end;
  // and a key above the first header with [A] and [a] as two sections of one name.
  const std::string_view starts[] = {
      "",
      "[a]\r\nk=0\r\n\r\n[b]\nj=0\n;end",
      "top=1\r\n[A]\r\nk=0\r\n[B]\r\n[a]\r\nk=9\r\nlast=1",
  };
  const std::vector<WriteOp> ops = MixedOps();
  for (std::string_view start : starts) {
    SCOPED_TRACE(std::string(start));
    TempDir dir;
    const std::string single = MakeIni(dir, start, "single.ini");
    const std::string batch = MakeIni(dir, start, "batch.ini");
    IniBatchWriter writer(batch);
    for (const WriteOp& op : ops) {
      ASSERT_TRUE(ApplyWrite(op, single));
      ApplyBatch(op, &writer);
    }
    const Result<> committed = writer.Commit();
    ASSERT_TRUE(committed.ok()) << committed.message();
    const std::string expected = ReadFile(single);
    // Stops at the first difference, since the lookups below compare views that are only expected
    // to match when the files do.
    ASSERT_EQ(ReadFile(batch), expected);

    // The batch's own view answers as the written file does.
    const IniFile file(single);
    EXPECT_EQ(writer.Document().SectionNames(), file.Document().SectionNames());
    // The last names are those the odd writes leave when read back: "c]d" is cut to "c", a section
    // name holding a line end gives "e", and the key "[h" with the value "1" makes the line
    // "[h=1", a header named "h=1". Among the keys, "x" comes from "x=y" and "line" from the value
    // that holds a second line.
    for (const char* section : {"a", "b", "\x83\x41", "\x83\x61", "", "c", "e", "h=1"}) {
      for (const char* key : {"k", "j", "n1", "n2", "x", "\x83\x41", "\x83\x61", "line"}) {
        SCOPED_TRACE(std::string(section) + "/" + key);
        const std::string* got = writer.Document().Find(section, key);
        const std::string* want = file.Document().Find(section, key);
        // Both lookups must agree on whether the key exists before either pointer is followed.
        ASSERT_EQ(got == nullptr, want == nullptr);
        if (got != nullptr) {
          EXPECT_EQ(*got, *want);
        }
      }
    }
  }
}

TEST(PrivateProfileBatchWriter, CommitFailureNamesTheFile) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  const std::string path = dir.File("plain/t.ini");  // a regular file where a folder should be
  IniBatchWriter writer(path);
  writer.WriteString("a", "k", "v");
  const Result<> committed = writer.Commit();
  EXPECT_FALSE(committed.ok());
  const std::string error = committed.ok() ? std::string() : committed.message();
  EXPECT_NE(error.find(path), std::string::npos) << error;
  // The single call gives no message and reports the same failure by returning false.
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "v", path));
}

// Before, a file that existed but could not be read was taken as empty and overwritten.
TEST(PrivateProfileBatchWriter, KeepsAFileItCouldNotRead) {
  // Root reads files whatever their bits say, so the refused read has to happen as another user,
  // and changing to one takes root.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string original = "[a]\r\nk=1\r\n";
  const std::string path = MakeIni(dir, original);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // As nobody the file cannot be read, but the folder lets a new file be renamed over it.
  const testsupport::ChildOutcome child =
      testsupport::RunInChild({.bAsNobody = true}, [&](std::string&) {
        IniBatchWriter writer(path);
        writer.WriteString("b", "k", "2");
        const Result<> committed = writer.Commit();
        // Each step has its own exit code, so the parent can tell from the number which
        // expectation failed; 0 means that both writes were refused and the batch error named the
        // file.
        if (committed) return 11;
        if (committed.message().find(path) == std::string::npos) return 12;
        if (WritePrivateProfileString("b", "k", "2", path)) return 13;
        return 0;
      });
  ASSERT_LT(child.exitCode, 126) << "the child did not run to its end";
  EXPECT_EQ(child.exitCode, 0) << "11: batch committed, 12: error without the file's name, "
                                  "13: single write succeeded";
  // Read back in the parent, which is still root and can open the file in spite of its bits of 0.
  EXPECT_EQ(ReadFile(path), original);
}

// Before, a write through a link read the link's target into the new file (a planted
// GpsAntenna.imd pointing at a private file copied it into a file readable by all).
TEST(PrivateProfileBatchWriter, ReplacesALinkWithoutReadingItsTarget) {
  struct Case {
    const char* name;
    bool bBatch;
  };
  // The batch writer and the single write are separate entry points, and the rule about links has
  // to hold for both.
  const Case cases[] = {{"batch writer", true}, {"single write", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir outside;
    // The target is a valid ini file, so a writer that read through the link would put [secret]
    // and its key ahead of [b] in the result.
    const std::string secret = "[secret]\r\nk=outside\r\n";
    const std::string target = outside.File("private.ini");
    WriteFile(target, secret);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string path = dir.File("GpsAntenna.imd");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    if (c.bBatch) {
      IniBatchWriter writer(path);
      writer.WriteString("b", "k", "2");
      const Result<> committed = writer.Commit();
      ASSERT_TRUE(committed.ok()) << committed.message();
    } else {
      ASSERT_TRUE(WritePrivateProfileString("b", "k", "2", path));
    }
    struct stat st {};
    // lstat describes the entry itself. stat would follow a link that was still there, and the
    // regular file behind it would pass the check.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is replaced by a regular file";
    EXPECT_EQ(ReadFile(path), "[b]\r\nk=2\r\n") << "nothing of the link's target carried over";
    EXPECT_EQ(ReadFile(target), secret);
    // The target must keep both its bytes and its bits of 0600.
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// ---------------------------------------------------------------------------------------------
// Input that is not a well-formed ini file is kept and never read out of bounds.

std::string AllBytes() {
  std::string s;
  for (int round = 0; round < 3; ++round) {
    // The counter is an int because a char can't count to 256. Three rounds give 768 bytes and
    // also put 0xFF directly before 0x00 twice.
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  }
  return s;
}

TEST(PrivateProfile, GarbageIsKeptAndReadSafely) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"every byte value", AllBytes()},
      {"every byte value in a section", "[s]\r\n" + AllBytes()},
      {"NUL bytes inside lines", "[a\0]\r\n\0=\0\r\nk=\0\0"s},
      {"very long value", "[a]\r\nk=" + std::string(100000, 'v') + "\r\n"},
      // Appended, not "[" + std::string: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
      {"very long section name", std::string("[").append(100000, 'S').append("]\r\nk=1\r\n")},
      {"very long line without '='", "[a]\r\n" + std::string(100000, '\x81')},
      {"lead byte at the end of a section name", "[ab\x81]\r\nk=1\r\n"},
      {"lead byte as the last byte of the file", "[a]\r\nk=\x81"},
      {"header without closing bracket", "[a\r\nk=1\r\n[\x81"},
      {"only an opening bracket", "["},
      {"lone carriage returns", "\r[a]\r\r\nk=1\r\r\n\r"},
      {"only line ends", "\n\r\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniDocument doc = IniDocument::Parse(c.bytes);
    // Checked before any write: parsing and serializing alone must reproduce the input, even where
    // a line has no meaning as ini text.
    EXPECT_EQ(doc.Serialize(), c.bytes) << "untouched bytes changed";

    std::vector<std::string> names = doc.SectionNames();
    // Some inputs, such as the one of line ends alone, hold no section. The names added here make
    // sure that names.front() exists, and the second one ends in a CP932 lead byte with no byte
    // after it.
    names.push_back("a");
    names.push_back("ab\x81");
    for (const std::string& name : names) {
      (void)doc.Find(name, "k");
      (void)doc.KeyNames(name);
      (void)doc.SectionLines(name);
    }
    TempDir dir;
    const IniFile file(MakeIni(dir, c.bytes));
    // 0 to 3 lie around the one or two closing zeros, 17 cuts inside longer content, and 200000 is
    // larger than the longest input, of about 100000 bytes.
    for (uint32_t size : {0u, 1u, 2u, 3u, 17u, 200000u}) {
      std::vector<char> buf(size + 8, kGuard);
      // The exact length depends on the input, so only the bound is checked here; the guard
      // characters below show whether a call wrote beyond it.
      EXPECT_LE(file.GetSectionNames(buf.data(), size), size);
      EXPECT_LE(file.GetSection(names.front(), buf.data(), size), size);
      EXPECT_LE(file.GetString(names.front(), "k", "", buf.data(), size), size);
      EXPECT_EQ(std::string(buf.end() - 8, buf.end()), std::string(8, kGuard));
    }

    // A new section still goes at the end, after everything that was there.
    doc.SetValue("new", "k", "v");
    const std::string out = doc.Serialize();
    ASSERT_GE(out.size(), c.bytes.size());
    // The old bytes must be an unchanged start of the result. Between them and the new section
    // there may be an added line end: "[" alone becomes "[\r\n[new]\r\nk=v\r\n".
    EXPECT_EQ(out.substr(0, c.bytes.size()), c.bytes);
    EXPECT_TRUE(out.ends_with("[new]\r\nk=v\r\n"));
    ASSERT_NE(doc.Find("new", "k"), nullptr);
  }
}

}  // namespace
}  // namespace platform
