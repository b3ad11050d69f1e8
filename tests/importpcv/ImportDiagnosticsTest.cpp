#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "importpcv/JsimReader.h"
#include "importpcv/UpdateIniImport.h"

using namespace importpcv;
using importpcvtest::Fixture;

namespace {

struct DiagnosticCase {
  const char* name;
  const char* file;  // in tests/importpcv/data
  WarningKind kind;
  int line;
  const char* says;  // a part of the warning's text
};

// The warnings of one kind among those a read gave.
std::vector<ImportWarning> OfKind(const std::vector<ImportWarning>& all, WarningKind kind) {
  std::vector<ImportWarning> found;
  for (const ImportWarning& w : all) {
    if (w.kind == kind) found.push_back(w);
  }
  return found;
}

void ExpectOneWarning(const DiagnosticCase& c, const std::vector<ImportWarning>& warnings) {
  const std::vector<ImportWarning> found = OfKind(warnings, c.kind);
  ASSERT_EQ(found.size(), 1u) << testing::PrintToString(WarningTexts(warnings));
  EXPECT_EQ(found[0].line, c.line) << found[0].text;
  EXPECT_EQ(found[0].text.rfind(Fixture(c.file) + ": line " + std::to_string(c.line) + ": ", 0), 0u)
      << found[0].text;
  EXPECT_NE(found[0].text.find(c.says), std::string::npos) << found[0].text;
}

}  // namespace

// Before, each of these files was read without a word: a file cut short gave zeros, text gave
// 0, a second entry of a name or an implausible value passed as good data.
TEST(ImportDiagnostics, PhaseCharacteristicFileFaultsAreReportedWithTheirLines) {
  const DiagnosticCase cases[] = {
      {"entry cut short by the file's end", "truncated_last_entry.001", WarningKind::kFewerNumbers,
       18,
       "ABC-100 has 22 of the 22 numbers its L1 columns define and 17 of the 22 of L2; the "
       "missing ones stay 0"},
      {"six-line entry", "six_line_entry.001", WarningKind::kFewerNumbers, 11,
       "and 13 of the 22 of L2"},
      {"text where a number stands", "text_for_number.001", WarningKind::kNotANumber, 20,
       "ABC-100: \"abc\" stands where a number should; read as 0"},
      {"entry name given again", "duplicate_entry_name.001", WarningKind::kDuplicateName, 25,
       "the entry name ABC-100 is given again (first at line 11)"},
      {"line cut at a zero byte", "zero_byte_in_line.001", WarningKind::kLineCut, 18,
       "the line holds a zero byte"},
      {"offset beyond 300 mm", "offset_beyond_bounds.001", WarningKind::kImplausible, 18,
       "its L2 up offset 312.5 mm is beyond 300.0 mm; read as it stands"},
      {"variation beyond 50 mm", "variation_beyond_bounds.001", WarningKind::kImplausible, 18,
       "its L1 variation at 25 degrees 55.0 mm is beyond 50.0 mm"},
      {"line beyond the 7 of a block", "stray_continuation_line.001", WarningKind::kLinesNotRead,
       19, "continuation lines beyond the 7 of a block"},
  };
  for (const DiagnosticCase& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Result<JsimFile> read = ReadJsimFile(Fixture(c.file));
    ASSERT_TRUE(read.ok()) << read.message();
    ExpectOneWarning(c, read->warnings);
  }
}

// The diagnostics say what is there; the entries read stay what they were.
TEST(ImportDiagnostics, FaultsReportedLeaveTheEntriesAsRead) {
  const platform::Result<JsimFile> cut = ReadJsimFile(Fixture("truncated_last_entry.001"));
  ASSERT_TRUE(cut.ok());
  ASSERT_EQ(cut->entries.size(), 2u);
  double l2[22];
  std::memcpy(l2, cut->entries[1].l2, sizeof l2);
  EXPECT_EQ(l2[16], -0.4);  // the last number of the cut line
  EXPECT_EQ(l2[17], 0.0);   // the numbers missing stay 0
  const platform::Result<JsimFile> text = ReadJsimFile(Fixture("text_for_number.001"));
  ASSERT_TRUE(text.ok());
  double l1[22];
  std::memcpy(l1, text->entries[1].l1, sizeof l1);
  EXPECT_EQ(l1[12], 0.0);
  const platform::Result<JsimFile> twice = ReadJsimFile(Fixture("duplicate_entry_name.001"));
  ASSERT_TRUE(twice.ok());
  EXPECT_EQ(twice->entries.size(), 3u);
  const platform::Result<JsimFile> far = ReadJsimFile(Fixture("offset_beyond_bounds.001"));
  ASSERT_TRUE(far.ok());
  std::memcpy(l2, far->entries[1].l2, sizeof l2);
  EXPECT_EQ(l2[2], 312.5);
}

TEST(ImportDiagnostics, WellFormedFilesGiveNoDiagnostics) {
  for (const char* file : {"worked_example_crlf.001", "last_line_without_line_feed.001"}) {
    SCOPED_TRACE(file);
    const platform::Result<JsimFile> read = ReadJsimFile(Fixture(file));
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(read->warnings.empty()) << testing::PrintToString(WarningTexts(read->warnings));
  }
  // A group section's lines are all read, a key given again included.
  for (const char* file : {"type_32767.ini", "group_key_given_twice.ini"}) {
    SCOPED_TRACE(file);
    const platform::Result<UpdateIniFile> read = ReadUpdateIni(Fixture(file));
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(read->warnings.empty()) << testing::PrintToString(WarningTexts(read->warnings));
  }
  const platform::Result<UpdateIniFile> both = ReadUpdateIni(Fixture("group_key_given_twice.ini"));
  ASSERT_TRUE(both.ok());
  EXPECT_EQ(both->sections.size(), 2u);
}

// Before, an update file's text numbers read as 0 and its repeated or stray lines were passed
// over without a word.
TEST(ImportDiagnostics, UpdateFileFaultsAreReportedWithTheirLines) {
  const DiagnosticCase cases[] = {
      {"Type not a whole number", "type_not_a_number.ini", WarningKind::kNotANumber, 8,
       "section [ANT1]: Type=12x is not a whole number; read as 12"},
      {"DCID not a whole number", "dcid_not_a_number.ini", WarningKind::kNotANumber, 11,
       "DCID=seven is not a whole number; read as 0"},
      {"position with two numbers", "position_with_two_numbers.ini", WarningKind::kFewerNumbers, 11,
       "MeasMethod0 has 2 of its 3 numbers (radius, height, slope)"},
      {"position with text for a number", "position_text_for_number.ini", WarningKind::kNotANumber,
       11, "MeasMethod0: its height \"abc\" is not a number; read as 0"},
      {"section given twice", "section_given_twice.ini", WarningKind::kDuplicateName, 11,
       "the section [ANT1] is given again (first at line 7); its keys are not read"},
      {"key given twice", "key_given_twice.ini", WarningKind::kDuplicateName, 11,
       "the key Name is given again in its section (first at line 10); not read"},
      {"value beyond the key buffer", "value_beyond_key_buffer.ini", WarningKind::kLineCut, 10,
       "GraphicsFile is longer than 255 bytes; only its first 255 are read"},
      {"line neither section nor key", "line_neither_section_nor_key.ini",
       WarningKind::kLineSkipped, 11,
       "\"this line is garbage\" is neither a [section] nor a key=value line; not read"},
  };
  for (const DiagnosticCase& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Result<UpdateIniFile> read = ReadUpdateIni(Fixture(c.file));
    ASSERT_TRUE(read.ok()) << read.message();
    ExpectOneWarning(c, read->warnings);
    ASSERT_EQ(read->sections.size(), 1u);
  }
}

// Every warning of a file, in order and in full: a section reached through two spellings of its
// name, a section with more keys than a short search holds, a name holding a zero byte and a last
// line ending in a bare carriage return are each reported once per place, as the ini reading
// sees them.
TEST(ImportDiagnostics, UpdateFileWarningsComeInFullAndInFileOrder) {
  struct Expected {
    WarningKind kind;
    int line;
    const char* place;
    const char* text;  // after "PATH: "
  };
  struct FullCase {
    const char* name;
    const char* file;
    std::vector<Expected> warnings;
    size_t sections;
  };
  const FullCase cases[] = {
      {"one section named in two cases",
       "section_named_in_two_cases.ini",
       {{WarningKind::kDuplicateName, 11, "[Ant1]",
         "line 11: the section [Ant1] is given again (first at line 7); its keys are not read"},
        {WarningKind::kNotANumber, 10, "[ANT1]",
         "line 10: section [ANT1]: DCID=seven is not a whole number; read as 0"},
        {WarningKind::kNotANumber, 10, "[ant1]",
         "line 10: section [ant1]: DCID=seven is not a whole number; read as 0"}},
       2},
      {"keys given again after many keys",
       "many_keys_given_twice.ini",
       {{WarningKind::kDuplicateName, 26, "",
         "line 26: the key type is given again in its section (first at line 8); not read"},
        {WarningKind::kDuplicateName, 27, "",
         "line 27: the key GRAPHICSFILE is given again in its section (first at line 25); not "
         "read"}},
       1},
      // The section's keys are read by its name up to the zero byte, as they always were; read
      // whole, the name led to the other section.
      {"name with a zero byte", "name_with_zero_byte.ini", {}, 1},
      {"last line ending in a carriage return",
       "last_line_cr_without_line_feed.ini",
       {{WarningKind::kLineSkipped, 10, "",
         "line 10: \"garbage\" is neither a [section] nor a key=value line; not read"}},
       1},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Result<UpdateIniFile> read = ReadUpdateIni(Fixture(c.file));
    ASSERT_TRUE(read.ok()) << read.message();
    std::vector<ImportWarning> want;
    for (const Expected& e : c.warnings) {
      want.push_back({e.kind, e.line, e.place, Fixture(c.file) + ": " + e.text});
    }
    EXPECT_EQ(WarningTexts(read->warnings), WarningTexts(want));
    EXPECT_EQ(read->warnings, want);
    ASSERT_EQ(read->sections.size(), c.sections);
    for (const UpdateIniSection& s : read->sections) EXPECT_EQ(s.type, 12) << s.name;
  }
  const platform::Result<UpdateIniFile> many = ReadUpdateIni(Fixture("many_keys_given_twice.ini"));
  ASSERT_TRUE(many.ok());
  ASSERT_EQ(many->sections.size(), 1u);
  EXPECT_EQ(many->sections[0].keys[18], "a.bmp");
}
