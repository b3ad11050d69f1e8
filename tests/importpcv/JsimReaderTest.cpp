#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "ImportFixture.h"
#include "importpcv/JsimReader.h"

using namespace importpcv;
using importpcvtest::Fixture;
using importpcvtest::ImportWorkspace;
using importpcvtest::Text;

namespace {

const double kL1[22] = {0.6, -0.4, 64.3, 0.0, 0.5, 1.0,  1.4,  1.7,  1.9,  2.0,  1.9,
                        1.7, 1.4,  1.0,  0.6, 0.2, -0.2, -0.5, -0.8, -1.0, -1.1, -1.2};
const double kL2[22] = {0.3, 0.2, 60.1, 0.0, 0.4,  0.8,  1.1,  1.3,  1.4,  1.4,  1.3,
                        1.1, 0.8, 0.5,  0.2, -0.1, -0.4, -0.6, -0.8, -0.9, -1.0, -1.0};

std::vector<double> Values(const double* v) { return std::vector<double>(v, v + 22); }
std::vector<double> L1(const model::JsimPcvRecord& e) {
  double v[22];
  std::memcpy(v, e.l1, sizeof v);
  return Values(v);
}
std::vector<double> L2(const model::JsimPcvRecord& e) {
  double v[22];
  std::memcpy(v, e.l2, sizeof v);
  return Values(v);
}
std::string IssueDate(const model::VersionSlot& s) {
  return std::string(model::FieldText(s.version + 6, 9));
}

ImportResult Read(ImportWorkspace& w, const std::string& path, JsimFile* file = nullptr) {
  return importpcvtest::ReadJsim(w.state, path, file);
}

void ExpectSameFile(const JsimFile& a, const JsimFile& b) {
  EXPECT_EQ(0, std::memcmp(&a.header, &b.header, sizeof a.header));
  EXPECT_EQ(0, std::memcmp(a.l1Columns, b.l1Columns, sizeof a.l1Columns));
  EXPECT_EQ(0, std::memcmp(a.l2Columns, b.l2Columns, sizeof a.l2Columns));
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (size_t i = 0; i < a.entries.size(); ++i) {
    EXPECT_EQ(0, std::memcmp(&a.entries[i], &b.entries[i], sizeof a.entries[i])) << "entry " << i;
  }
  EXPECT_EQ(a.warnings, b.warnings);
  EXPECT_EQ(a.stoppedAtLine, b.stoppedAtLine);
}

}  // namespace

TEST(JsimReader, WorkedExampleGivesSlotMapsAndEntry) {
  for (const char* file : {"worked_example.001", "worked_example_crlf.001"}) {
    SCOPED_TRACE(file);
    ImportWorkspace w;
    JsimFile read;
    const ImportResult r = Read(w, Fixture(file), &read);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r->warnings.empty());
    EXPECT_EQ(r->entriesRead, 1);
    EXPECT_EQ(r->linksAdded, 1);

    const model::VersionSlot& slot = w.state.Slot(3);
    EXPECT_EQ(static_cast<int>(slot.kind), 3);
    EXPECT_EQ(Text(slot.name), "JSIM_ANT.001");
    EXPECT_EQ(Text(slot.version), "1.02");
    EXPECT_EQ(IssueDate(slot), "20200401");

    for (const int32_t* map : {read.l1Columns, read.l2Columns}) {
      for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(map[c], c < 22 ? c : 0) << "column " << c;
    }

    ASSERT_EQ(w.state.jsimRecords.size(), 1u);
    const model::JsimPcvRecord& e = w.state.jsimRecords[0];
    EXPECT_EQ(static_cast<int>(e.serial), 1);
    EXPECT_EQ(static_cast<int>(e.exported), 0);
    EXPECT_EQ(Text(e.jsimName), "ABC-100");
    EXPECT_EQ(Text(e.makerCode), "SOK");
    EXPECT_EQ(Text(e.description), "EXAMPLE GEODETIC ANTENNA");
    EXPECT_EQ(Text(e.sourceCode), "XYZ");
    EXPECT_EQ(static_cast<int>(e.number), 1);
    EXPECT_EQ(Text(e.version), "20200401");
    EXPECT_EQ(L1(e), Values(kL1));
    EXPECT_EQ(L2(e), Values(kL2));

    ASSERT_EQ(w.state.links.size(), 1u);
    EXPECT_EQ(static_cast<int>(w.state.links[0].type), 0);
    EXPECT_EQ(Text(w.state.links[0].jsimName), "ABC-100");
    EXPECT_EQ(w.state.dirty, model::kDirtyJsim | model::kDirtyLinks);
  }
}

// Before, a last line without its line feed was dropped: the L2 variations at 50 to 90 degrees
// stayed 0.
TEST(JsimReader, LastLineWithoutLineFeedIsRead) {
  ImportWorkspace w;
  ASSERT_TRUE(Read(w, Fixture("last_line_without_line_feed.001")).ok());
  ASSERT_EQ(w.state.jsimRecords.size(), 1u);
  EXPECT_EQ(L2(w.state.jsimRecords[0]), Values(kL2));
}

TEST(JsimReader, RejectedFileChangesNothing) {
  testsupport::TempDir folder;
  // Before, a FIFO made the reading wait for ever, /dev/zero and a huge file were read whole
  // into memory until the process was killed.
  const importpcvtest::SpecialFiles special;
  struct Case {
    const char* name;
    std::string path;
    const char* cause;
  } cases[] = {
      {"missing file", Fixture("no_such_file.001"), "No such file"},
      {"a folder", folder.Path().string(), "cannot read"},
      {"a folder is no regular file", folder.Path().string(), "a folder, not a regular file"},
      {"a FIFO", special.fifo, "a FIFO, not a regular file"},
      {"/dev/zero", "/dev/zero", "a character device, not a regular file"},
      {"a sparse file of 3 GiB", special.huge,
       "holds 3221225472 bytes, more than the 64 MiB an import file may hold"},
      {"empty file", Fixture("empty.001"), "the file is empty"},
      {"first line too long", Fixture("header_too_long.001"), "line 1 is longer than 127"},
      {"line 1 lacks a key", Fixture("header_missing_version.001"),
       "not a JSIM_ANT file: line 1 lacks VERSION="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    JsimFile previous;
    ASSERT_TRUE(Read(w, Fixture("worked_example.001"), &previous).ok());
    w.state.jsimRecords[0].exported = 1;
    w.state.dirty = 0;
    const model::AntCorrState before = w.state;

    const ImportResult r = Read(w, c.path);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kUnreadable));
    EXPECT_NE(r.message().find(c.path), std::string::npos) << r.message();
    EXPECT_NE(r.message().find(c.cause), std::string::npos) << r.message();
    EXPECT_EQ(0, std::memcmp(&w.state.Slot(3), &before.Slot(3), sizeof(model::VersionSlot)))
        << "slot 3 must keep the previous file's version";
    ASSERT_EQ(w.state.jsimRecords.size(), 1u);
    EXPECT_EQ(0, std::memcmp(&w.state.jsimRecords[0], &before.jsimRecords[0],
                             sizeof(model::JsimPcvRecord)));
    EXPECT_EQ(w.state.links.size(), before.links.size());
    EXPECT_EQ(w.state.dirty, 0u);

    // The value given to the reader is left as it was, too.
    JsimFile kept = previous;
    const platform::Result<JsimFile> again = ReadJsimFile(c.path);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), r.message());
    ExpectSameFile(kept, previous);
  }
}

TEST(JsimReader, HeaderKeysAnywhereWithTheirLimits) {
  const std::string name64(64, 'N');
  const std::string longFile = "FILE=" + name64 + "XYZ VERSION=1 LAST_UPDATE=2";
  struct Case {
    const char* name;
    const char* line;
    int result;
    const char* file;
    const char* version;
    const char* date;
    const char* missing = "";  // the keys a rejected line lacks
  } cases[] = {
      {"standard", "FILE=JSIM_ANT.001 VERSION=1.02 LAST_UPDATE=20200401", 1, "JSIM_ANT.001", "1.02",
       "20200401"},
      {"any order, text around", "x LAST_UPDATE=20210101 y VERSION=2 FILE=A.001 z", 1, "A.001", "2",
       "20210101"},
      {"values cut at their maximum", "FILE=F VERSION=1234567 LAST_UPDATE=123456789", 1, "F",
       "12345", "12345678"},
      {"a key found again overwrites", "FILE=F VERSION=1.10 LAST_UPDATE=1 VERSION=2", 1, "F", "2",
       "1"},
      {"key inside a value", "FILE=VERSION=9 LAST_UPDATE=3", 1, "VERSION=9", "9", "3"},
      {"FILE= value cut at 64 characters", longFile.c_str(), 1, name64.c_str(), "1", "2"},
      {"values end at the end of the line", "VERSION=1.1 LAST_UPDATE=20990101 FILE=END", 1, "END",
       "1.1", "20990101"},
      {"lacks LAST_UPDATE", "FILE=F VERSION=1", 0, "F", "1", "", "LAST_UPDATE="},
      {"lacks all", "JSIM", 0, "", "", "", "FILE=, VERSION=, LAST_UPDATE="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsimFile file;
    model::SetSlot(file.header, 3, "OLD NAME THAT IS LONG", "9.99");
    const JsimFile before = file;
    const std::string bytes = std::string(c.line) + "\n";
    platform::Result<JsimFile> read = ReadJsimBytes("h.001", bytes);
    const std::string why = read ? std::string() : read.message();
    EXPECT_EQ(read.ok(), c.result == 1) << why;
    if (read) file = std::move(read).value();
    if (c.result == 1) {
      EXPECT_EQ(static_cast<int>(file.header.kind), 3);
      EXPECT_EQ(Text(file.header.name), c.file);
      EXPECT_EQ(Text(file.header.version), c.version);
      EXPECT_EQ(IssueDate(file.header), c.date);
    } else {
      // A rejected line gives no value: the one given in keeps the previous header.
      EXPECT_EQ(why, std::string("h.001: not a JSIM_ANT file: line 1 lacks ") + c.missing);
      ExpectSameFile(file, before);
    }
  }
}

TEST(JsimReader, LineTooLongStopsReadingWithItsLineNumber) {
  ImportWorkspace w;
  const ImportResult r = Read(w, Fixture("line_too_long_in_entries.001"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->stoppedAtLine, 21);
  // The entry cut by the long line is reported as short of numbers; where reading stopped is
  // said last.
  ASSERT_EQ(r->warnings.size(), 2u);
  EXPECT_EQ(r->warnings[0].kind, WarningKind::kFewerNumbers) << r->warnings[0].text;
  EXPECT_NE(r->warnings[1].text.find("line 21"), std::string::npos) << r->warnings[1].text;
  // The block being collected is still added; the entry after the long line is not read.
  ASSERT_EQ(w.state.jsimRecords.size(), 2u);
  const model::JsimPcvRecord& second = w.state.jsimRecords[1];
  EXPECT_EQ(Text(second.jsimName), "DEF-200");
  const std::vector<double> l1 = L1(second);
  EXPECT_EQ(std::vector<double>(l1.begin(), l1.begin() + 3),
            (std::vector<double>{0.6, -0.4, 64.3}));
}

// Before, nothing told the import that entries followed the line where reading stopped: a file
// cut there replaced the whole entry table with what came before.
TEST(JsimReader, CountsTheEntriesPastWhereReadingStopped) {
  const std::string clean = importpcvtest::JsimText({{"AAA"}, {"BBB"}, {"CCC"}});
  // After the long line: a column-definition block (no entry), two entries, a long
  // continuation line (none) and a long start line (one).
  std::string generated = clean.substr(0, clean.find("BBB"));
  const std::string rest = clean.substr(clean.find("BBB"));
  generated += "   " + std::string(200, '9') + "\n";
  generated += "ANTENNA ID\n" + rest;
  generated += "   " + std::string(300, '1') + "\n";
  generated += "DDD " + std::string(300, 'x') + "\n";
  struct Case {
    const char* name;
    std::string bytes;  // empty: the fixture
    const char* fixture;
    int stoppedAt;
    int notRead;
    int firstNotRead;
    size_t read;
  } cases[] = {
      {"entry after the long line", "", "line_too_long_in_entries.001", 21, 1, 25, 2},
      {"long line in the last entry", "", "line_too_long_in_last_entry.001", 21, 0, 0, 2},
      {"start line too long", "", "entry_start_line_too_long.001", 18, 1, 18, 1},
      {"entries, columns and long lines after the stop", generated, "", 18, 3, 20, 1},
      {"no stop", clean, "", 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Result<JsimFile> r =
        c.bytes.empty() ? ReadJsimFile(Fixture(c.fixture)) : ReadJsimBytes("test.001", c.bytes);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->stoppedAtLine, c.stoppedAt);
    EXPECT_EQ(r->entriesNotRead, c.notRead);
    EXPECT_EQ(r->firstEntryNotRead, c.firstNotRead);
    EXPECT_EQ(r->entries.size(), c.read);
  }
}

TEST(JsimReader, BlockShapesAndFields) {
  struct Case {
    const char* file;
    const char* jsimName;
    const char* makerCode;
    const char* description;
    int number;
    std::vector<double> l1;
    std::vector<double> l2;
  } cases[] = {
      // Fields beyond the end of a short start line are empty; the number is 0.
      {"short_start_line.001", "SHORT-1", "SOK", "SHORT", 0, Values(kL1), Values(kL2)},
      // Six lines: 2-4 are L1, 5-6 L2; what line 7 would give stays 0.
      {"six_line_entry.001",
       "ABC-100",
       "SOK",
       "EXAMPLE GEODETIC ANTENNA",
       1,
       Values(kL1),
       {0.3, 0.2, 60.1, 0.0, 0.4, 0.8, 1.1, 1.3, 1.4, 1.4, 1.3,
        1.1, 0.8, 0,    0,   0,   0,   0,   0,   0,   0,   0}},
      // A continuation line starting with a Japanese character joins the block: its numbers
      // ("アンテナ" reads as 0, then 9.9) come first and every later one moves along.
      {"japanese_continuation.001",
       "ABC-100",
       "SOK",
       "EXAMPLE GEODETIC ANTENNA",
       1,
       {0,   9.9, 0.6, -0.4, 64.3, 0.0, 0.5, 1.0, 1.4, 1.7, 1.9,
        2.0, 1.9, 1.7, 1.4,  0,    0,   0,   0,   0,   0,   0},
       {1.0,  0.6, 0.2, -0.2, -0.5, -0.8, -1.0, -1.1, -1.2, 0.3, 0.2,
        60.1, 0.0, 0.4, 0.8,  1.1,  1.3,  1.4,  1.4,  1.3,  1.1, 0.8}},
      // Before any column definition the maps are zeros: every number lands in north.
      {"entry_before_columns.001",
       "ABC-100",
       "SOK",
       "EXAMPLE GEODETIC ANTENNA",
       1,
       {-1.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {-1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ImportWorkspace w;
    const ImportResult r = Read(w, Fixture(c.file));
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(w.state.jsimRecords.size(), 1u);
    const model::JsimPcvRecord& e = w.state.jsimRecords[0];
    EXPECT_EQ(Text(e.jsimName), c.jsimName);
    EXPECT_EQ(Text(e.makerCode), c.makerCode);
    EXPECT_EQ(Text(e.description), c.description);
    EXPECT_EQ(static_cast<int>(e.number), c.number);
    EXPECT_EQ(L1(e), c.l1);
    EXPECT_EQ(L2(e), c.l2);
  }
}

TEST(JsimReader, ColumnNamesAndTheirLimits) {
  // Three L1 title lines with unusual names; the numbers then show where each column lands.
  // Title lines begin with a blank, or they would start blocks of their own.
  const char* names[] = {" [ 5 ][12][95][-20][-4][up][east_offset][north]",
                         " [01234567890123456789012345][90][94]][abc]",
                         " [0][0][0][0][0][0][0][0][0][0][0][0][0][0]"};
  const char* titles[] = {"L1 Offset (mm)", "L1 Phase at", "Elevation (mm)"};
  std::string file = "FILE=F VERSION=1 LAST_UPDATE=2\nANTENNA ID\n";
  for (int i = 0; i < 3; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%-63s%s\n", names[i], titles[i]);
    file += line;
  }
  file += "NAME-1\n";
  // Appends: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + std::string.
  for (int k = 1; k <= 30; ++k) file.append(" ").append(std::to_string(k));
  file += "\n";
  ImportWorkspace w;
  JsimFile read;
  const ImportResult r = Read(w, w.File("columns.001", file), &read);
  ASSERT_TRUE(r.ok()) << r.message();

  const int32_t expected[kColumnCount] = {
      4,
      5,
      kIgnoredColumn,
      kIgnoredColumn,
      3,
      2,
      1,
      0,
      kIgnoredColumn /* 0123... reads as a number far beyond 94 */,
      21,
      21,
      21 /* the stray ] closes the name 94 again */,
      3 /* abc reads as 0 */,
      3,
      3,
      3,
      3,
      3,
      3,
      3,
      3,
      3,
      3,
      3,
      3};
  for (int c = 0; c < kColumnCount; ++c) {
    EXPECT_EQ(read.l1Columns[c], expected[c]) << "column " << c + 1;
  }
  // 27 columns were given for L1: the last two are beyond the columns.
  bool beyond = false;
  bool ignored = false;
  for (const std::string& warning : importpcv::WarningTexts(r->warnings)) {
    beyond = beyond || warning.find("beyond the 25 columns") != std::string::npos;
    ignored = ignored || warning.find("[95] names no elevation") != std::string::npos;
  }
  EXPECT_TRUE(beyond);
  EXPECT_TRUE(ignored);

  // One value line of 30 numbers and a block of 2 lines: h = 1, so all are L1.
  ASSERT_EQ(w.state.jsimRecords.size(), 1u);
  const std::vector<double> l1 = L1(w.state.jsimRecords[0]);
  EXPECT_EQ(l1[4], 1.0);    // [ 5 ] is the same as [5]
  EXPECT_EQ(l1[5], 2.0);    // [12] is the 10-degree variation
  EXPECT_EQ(l1[2], 6.0);    // [up]
  EXPECT_EQ(l1[1], 7.0);    // a name that begins with east
  EXPECT_EQ(l1[0], 8.0);    // north
  EXPECT_EQ(l1[21], 12.0);  // [90], then [94] and the stray ] after it overwrote it
  EXPECT_EQ(l1[3], 25.0);   // the elevation-0 columns, the last one winning
}

// Before, a "]" without its "[" was passed over, so every later column of the frequency moved
// one place to the left.
TEST(JsimReader, EveryClosingBracketDefinesAColumn) {
  struct Title {
    const char* names;  // begins with a blank, or the line would start a block
    const char* title;
  };
  struct Case {
    const char* name;
    std::vector<Title> lines;
    std::vector<int32_t> l1;  // the first entries of the maps; the rest stay 0
    std::vector<int32_t> l2;
  } cases[] = {
      {"a stray ] repeats the name closed last",
       {{" [north]] [east]", "L1 Offset (mm)"}},
       {0, 0, 1},
       {}},
      {"blanks around and inside", {{" [ 1 0 ] ] [up]", "L1 Offset (mm)"}}, {5, 5, 2}, {}},
      {"a stray ] before any [ is the empty name, elevation 0",
       {{" ] [up]", "L1 Offset (mm)"}},
       {3, 2},
       {}},
      {"the name last closed carries over to the next title line",
       {{" [45]", "L1 Offset (mm)"}, {" ] [50]", "L1 Phase at"}},
       {12, 12, 13},
       {}},
      {"a [ without its ] is cleared by the next [", {{" [east [up]", "L1 Offset (mm)"}}, {2}, {}},
      {"on L2 a stray ] defines L2's next column",
       {{" [north] [east]", "L1 Offset (mm)"}, {" ]] [up]", "L2 Offset (mm)"}},
       {0, 1},
       {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "FILE=F VERSION=1 LAST_UPDATE=2\nANTENNA ID\n";
    for (const Title& t : c.lines) {
      char line[128];
      std::snprintf(line, sizeof line, "%-63s%s\n", t.names, t.title);
      file += line;
    }
    ImportWorkspace w;
    JsimFile read;
    const ImportResult r = Read(w, w.File("brackets.001", file), &read);
    ASSERT_TRUE(r.ok()) << r.message();
    std::vector<int32_t> l1 = c.l1;
    std::vector<int32_t> l2 = c.l2;
    l1.resize(kColumnCount, 0);
    l2.resize(kColumnCount, 0);
    EXPECT_EQ(std::vector<int32_t>(read.l1Columns, read.l1Columns + kColumnCount), l1);
    EXPECT_EQ(std::vector<int32_t>(read.l2Columns, read.l2Columns + kColumnCount), l2);
  }
}

TEST(JsimReader, ColumnBlocksOverwriteOnlyWhatTheyDefine) {
  // After the standard block, a second block: its first title line redefines L1 column 1; a
  // title one column too early is no title; "L2 Phase at" does not switch to L2, so [90]
  // is L1 column 2.
  std::string file = importpcvtest::JsimText({});
  file += "ANTENNA ID\n";
  char line[128];
  std::snprintf(line, sizeof line, "%-63s%s\n", " [up]", "L1 Offset (mm)");
  file += line;
  std::snprintf(line, sizeof line, "%-62s%s\n", " [east][east][east]", "L1 Phase at");
  file += line;
  std::snprintf(line, sizeof line, "%-63s%s\n", " [90]", "L2 Phase at");
  file += line;
  ImportWorkspace w;
  JsimFile read;
  const ImportResult r = Read(w, w.File("two_blocks.001", file), &read);
  ASSERT_TRUE(r.ok()) << r.message();
  for (int c = 0; c < kColumnCount; ++c) {
    const int32_t standard = c < 22 ? c : 0;
    EXPECT_EQ(read.l1Columns[c], c == 0 ? 2 : c == 1 ? 21 : standard) << "L1 column " << c + 1;
    EXPECT_EQ(read.l2Columns[c], standard) << "L2 column " << c + 1;
  }
}

TEST(JsimReader, ExportMarksFollowTheVersion) {
  struct Case {
    const char* name;
    const char* version;
    int exported;
  } cases[] = {
      {"same version keeps the marks", "1.02", 1},
      {"another version clears them", "1.03", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    const std::string first =
        w.File("first.001", importpcvtest::JsimText({{"AAA"}, {"BBB"}, {"CCC"}}, "1.02"));
    ASSERT_TRUE(Read(w, first).ok());
    w.state.jsimRecords[0].exported = 1;
    w.state.jsimRecords[2].exported = 1;
    // The new file drops BBB, adds DDD and puts CCC first.
    const std::string second =
        w.File("second.001", importpcvtest::JsimText({{"CCC"}, {"AAA"}, {"DDD"}}, c.version));
    ASSERT_TRUE(Read(w, second).ok());
    ASSERT_EQ(w.state.jsimRecords.size(), 3u);
    EXPECT_EQ(static_cast<int>(w.state.jsimRecords[0].exported), c.exported) << "CCC";
    EXPECT_EQ(static_cast<int>(w.state.jsimRecords[1].exported), c.exported) << "AAA";
    EXPECT_EQ(static_cast<int>(w.state.jsimRecords[2].exported), 0) << "DDD";
    EXPECT_EQ(static_cast<int>(w.state.jsimRecords[0].serial), 1);
    EXPECT_EQ(static_cast<int>(w.state.jsimRecords[2].serial), 3);
    // BBB keeps its link; DDD gets one.
    EXPECT_EQ(w.state.links.size(), 4u);
  }
}

TEST(JsimReader, OneLinkPerNameAndExistingLinksKept) {
  ImportWorkspace w(testsupport::StoreContent().Add(model::kTypeLink, testsupport::Link(7, "BBB")));
  const std::string path =
      w.File("dup.001", importpcvtest::JsimText({{"AAA"}, {"BBB"}, {"AAA"}, {"CCC"}}));
  const ImportResult r = Read(w, path);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->entriesRead, 4);
  EXPECT_EQ(r->linksAdded, 2);
  ASSERT_EQ(w.state.links.size(), 3u);
  EXPECT_EQ(Text(w.state.links[0].jsimName), "BBB");
  EXPECT_EQ(static_cast<int>(w.state.links[0].type), 7);
  EXPECT_EQ(Text(w.state.links[1].jsimName), "AAA");
  EXPECT_EQ(Text(w.state.links[2].jsimName), "CCC");
}

TEST(JsimReader, OnlyHeaderAndColumnsEmptiesTheEntries) {
  ImportWorkspace w;
  ASSERT_TRUE(Read(w, Fixture("worked_example.001")).ok());
  w.state.dirty = 0;
  const ImportResult r = Read(w, Fixture("only_header_and_columns.001"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->entriesRead, 0);
  EXPECT_TRUE(w.state.jsimRecords.empty());
  // The emptied table must reach the store, or the previous entries would come back.
  EXPECT_EQ(w.state.dirty & model::kDirtyJsim, model::kDirtyJsim);
}

TEST(JsimReader, GarbageNeverBreaksTheReader) {
  using namespace std::string_literals;
  const std::string header = "FILE=G VERSION=1 LAST_UPDATE=2\n";
  std::mt19937 gen(4);
  std::string binary(20000, '\0');
  for (char& c : binary) c = static_cast<char>(gen());
  const std::string nuls =
      header + "ANTENNA ID\n" + std::string(200, '\0') + "\nAB\0CD    SOK\n 1 2\0 3\nNUL\0"s;
  // Lead bytes without their second byte, and bytes CP932 does not define.
  const std::string badCp932 = header + "\x81\n\xA0\xFD\xFE\xFF\nX\x82 \x85\x40 \xEF\n \x81";
  std::string longLines = header;
  for (int i = 0; i < 3; ++i) longLines += std::string(10000, static_cast<char>('A' + i)) + "\n";
  std::string continuations = header + "ENTRY\n";
  for (int i = 0; i < 100; ++i) {
    for (int k = 1; k <= 30; ++k) continuations.append(" ").append(std::to_string(k));
    continuations += "\n";
  }
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string warning;  // part of one of the warnings; empty: not checked
  } cases[] = {
      {"binary garbage", binary, false, ""},
      {"binary after a header", header + binary, true, ""},
      {"NUL bytes", nuls, true, ""},
      {"invalid CP932", badCp932, true, "lines 2 to 3: continuation lines"},
      {"10,000-character lines", longLines, true, "reading stopped at line 2"},
      {"10,000-character first line", std::string(10000, 'F') + "\n" + header, false, ""},
      {"a hundred continuation lines", continuations, true,
       "lines 10 to 102: continuation lines beyond the 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    JsimFile read;
    const ImportResult r = Read(w, w.File("garbage.001", c.bytes), &read);
    EXPECT_EQ(r.ok(), c.ok) << (r ? std::string() : r.message());
    if (!c.warning.empty()) {
      const std::vector<std::string> warnings =
          r ? importpcv::WarningTexts(r->warnings) : std::vector<std::string>{};
      const bool warned = std::any_of(
          warnings.begin(), warnings.end(),
          [&](const std::string& warning) { return warning.find(c.warning) != std::string::npos; });
      EXPECT_TRUE(warned) << testing::PrintToString(warnings);
    }
    for (const model::JsimPcvRecord& e : w.state.jsimRecords) {
      EXPECT_EQ(e.jsimName[20], 0);
      EXPECT_EQ(e.description[38], 0);
      for (double v : L1(e)) EXPECT_TRUE(std::isfinite(v));
    }
    for (int c2 = 0; c2 < kColumnCount; ++c2) {
      EXPECT_GE(read.l1Columns[c2], kIgnoredColumn);
      EXPECT_LE(read.l1Columns[c2], 21);
    }
  }
}
