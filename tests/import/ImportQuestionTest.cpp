// The question of an interactive import shows, in its details, what the chosen file would
// change in the installed data; its own text stays the question, and a file that cannot be
// read is asked about as before and then fails as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "import/ImportDiff.h"
#include "import/JsimImport.h"
#include "import/UpdateIniImport.h"
#include "support/TestSupport.h"

using namespace importpcv;
using importtest::Fixture;
using importtest::ImportWorkspace;

namespace {

constexpr const char* kJsimQuestion = "位相特性ファイルを取り込みます。よろしいですか？";
constexpr const char* kUpdateQuestion =
    "更新データファイルからアンテナ情報を読み込みます。\nよろしいですか？";

// prefix and number as one name, by appends: GCC 12 at -O3 warns falsely of "x" + std::string.
std::string Numbered(char prefix, int number) {
  std::string name(1, prefix);
  name += std::to_string(number);
  return name;
}

std::string CliFixture(const char* name) { return testsupport::FixturePath("cli", name); }

// A workspace whose installed entries are those of diff_installed.001: DIFFA, DIFFB, DIFFC.
struct InstalledDiffWorkspace : ImportWorkspace {
  InstalledDiffWorkspace() {
    const ImportResult r = ImportJsimSilent(state, st, CliFixture("diff_installed.001"));
    EXPECT_TRUE(r.ok()) << r.message();
  }
};

// The entry names without their trailing blanks, in table order.
std::vector<std::string> EntryNames(const model::AntennaTables& t) {
  std::vector<std::string> names;
  for (const model::JsimPcvRecord& e : t.m_pJsimRecords) {
    std::string name = importtest::Text(e.jsimName);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

}  // namespace

// Before, the question said only that the file would be imported: the user could not see
// which antennas it drops or how far their corrections move before saying OK.
TEST(ImportQuestion, PhaseCharacteristicQuestionShowsTheDiffAndTheImportAppliesIt) {
  const struct {
    const char* name;
    int answer;
    std::vector<std::string> entriesAfter;
  } cases[] = {
      {"OK imports the file", host::IDOK, {"DIFFB           NONE", "DIFFC", "DIFFD"}},
      {"Cancel keeps the installed entries",
       host::IDCANCEL,
       {"DIFFA", "DIFFB           NONE", "DIFFC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledDiffWorkspace w;
    const std::string file = CliFixture("diff_new.001");
    host::ScriptedFileDialog dialog;
    dialog.Choose(file);
    host::ScriptedMessageBox box;
    box.Answer(c.answer);

    const ImportResult r = ImportJsim(w.state, w.st, dialog, box);

    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_GE(box.Boxes().size(), 1u);
    const host::ScriptedMessageBox::Shown& question = box.Boxes()[0];
    EXPECT_EQ(question.text, kJsimQuestion);
    EXPECT_EQ(question.flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
    EXPECT_EQ(question.details,
              file +
                  ": phase-characteristic file against the installed phase-characteristic "
                  "entries\n"
                  "added: 1: DIFFD\n"
                  "removed: 1: DIFFA\n"
                  "changed: 1\n"
                  "  DIFFB           NONE: L1 max |dPCV| 0.70 mm, dN +0.30 dE +0.00 dU -1.20 mm; "
                  "L2 max |dPCV| 0.40 mm, dN +0.00 dE -0.50 dU +0.00 mm; fields version\n"
                  "unchanged: 1");
    EXPECT_EQ(EntryNames(w.state), c.entriesAfter);
    EXPECT_EQ(EntryNames(w.Reloaded()), c.entriesAfter);
    EXPECT_EQ(box.Boxes().size(), c.answer == host::IDOK ? 2u : 1u);
  }
}

TEST(ImportQuestion, UpdateFileQuestionShowsTheDiff) {
  ImportWorkspace w;
  const std::string storeBefore = testsupport::ReadFile(w.Working());
  const std::string file = Fixture("update_groups.ini");
  host::ScriptedFileDialog dialog;
  dialog.Choose(file);
  host::ScriptedMessageBox box;
  box.Answer(host::IDCANCEL);

  const ImportResult r = ImportUpdateIni(w.state, w.st, dialog, box);

  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->status, ImportStatus::kCancelled);
  ASSERT_EQ(box.Boxes().size(), 1u);
  const host::ScriptedMessageBox::Shown& question = box.Boxes()[0];
  EXPECT_EQ(question.text, kUpdateQuestion);
  EXPECT_EQ(question.flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
  // What the comparison of the same file gives, line for line.
  platform::Result<UpdateIniFile> read = ReadUpdateIni(file);
  ASSERT_TRUE(read.ok()) << read.message();
  const std::vector<std::string> lines = DiffSummaryLines(file, DiffUpdateIni(*read, w.state));
  EXPECT_EQ(question.details, host::JoinDetails(lines));
  EXPECT_EQ(lines.front(), file + ": antenna update file against the installed antennas");
  EXPECT_NE(question.details.find("\nadded: "), std::string::npos) << question.details;
  EXPECT_EQ(testsupport::ReadFile(w.Working()), storeBefore) << "cancelled: nothing saved";
}

// A file that cannot be read for the comparison is asked about without details, and the
// import then ends as it always has: the phase-characteristic import without a message, the
// update import with its stop box.
TEST(ImportQuestion, UnreadableFileIsAskedAboutWithoutDetailsThenFailsAsBefore) {
  const struct {
    const char* name;
    bool bUpdate;
    size_t boxes;
  } cases[] = {
      {"phase-characteristic file", false, 1},
      {"antenna update file", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    // A folder where the file should be.
    const std::string path = w.dir.File(c.bUpdate ? "Update.ini" : "JSIM_ANT.001");
    std::filesystem::create_directory(path);
    host::ScriptedFileDialog dialog;
    dialog.Choose(path);
    host::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.bUpdate ? ImportUpdateIni(w.state, w.st, dialog, box)
                                     : ImportJsim(w.state, w.st, dialog, box);

    EXPECT_TRUE(importtest::FailedAt(r, ImportError::kUnreadable));
    ASSERT_EQ(box.Boxes().size(), c.boxes);
    EXPECT_EQ(box.Boxes()[0].text, c.bUpdate ? kUpdateQuestion : kJsimQuestion);
    EXPECT_EQ(box.Boxes()[0].details, "");
    if (c.bUpdate) {
      EXPECT_EQ(box.Boxes()[1].text, "更新データファイルを読み込めませんでした。\n" + r.message());
      EXPECT_EQ(box.Boxes()[1].flags, host::MB_OK | host::MB_ICONSTOP);
    }
    EXPECT_EQ(w.state.m_dwDirty, 0u) << "nothing read, nothing changed";
  }
}

// A file of thousands of new or changed entries would fill the question's details with a list
// no one reads (and a box too slow to lay it out): each list names its first 100 and counts the
// rest, while the comparison itself, which the command line prints, keeps every name.
TEST(ImportQuestion, LongListsInTheQuestionNameAHundredAndCountTheRest) {
  ImportWorkspace w;
  std::vector<importtest::JsimEntry> installed;
  for (int i = 0; i < 150; ++i) installed.push_back({Numbered('A', 1000 + i)});
  ASSERT_TRUE(
      ImportJsimSilent(w.state, w.st, w.File("installed.001", importtest::JsimText(installed)))
          .ok());
  // The first 120 change, the last 30 are dropped, and 150 new ones come.
  std::vector<importtest::JsimEntry> next;
  for (int i = 0; i < 120; ++i)
    next.push_back({Numbered('A', 1000 + i), "SOK", "GENERATED ANTENNA", 1.0});
  std::vector<std::string> addedNames;
  for (int i = 0; i < 150; ++i) {
    next.push_back({Numbered('B', 1000 + i)});
    addedNames.push_back(Numbered('B', 1000 + i));
  }
  const std::string file = w.File("next.001", importtest::JsimText(next));
  host::ScriptedFileDialog dialog;
  dialog.Choose(file);
  host::ScriptedMessageBox box;
  box.Answer(host::IDCANCEL);

  ASSERT_TRUE(ImportJsim(w.state, w.st, dialog, box).ok());

  ASSERT_EQ(box.Boxes().size(), 1u);
  const std::string& details = box.Boxes()[0].details;
  std::vector<std::string> lines;
  for (size_t at = 0; at <= details.size();) {
    const size_t end = std::min(details.find('\n', at), details.size());
    lines.push_back(details.substr(at, end - at));
    at = end + 1;
  }
  std::string firstHundred;
  for (int i = 0; i < 100; ++i) {
    if (i > 0) firstHundred += ", ";
    firstHundred += addedNames[i];
  }
  std::string dropped;
  for (int i = 120; i < 150; ++i) {
    if (i > 120) dropped += ", ";
    dropped += Numbered('A', 1000 + i);
  }
  // Header, added, removed, "changed: 120", 100 entry lines, the count of the rest, unchanged.
  ASSERT_EQ(lines.size(), 4u + 100u + 2u) << details;
  EXPECT_EQ(lines[1], "added: 150: " + firstHundred + ", ... and 50 more");
  EXPECT_EQ(lines[2], "removed: 30: " + dropped) << "30 is below the bound: all named";
  EXPECT_EQ(lines[3], "changed: 120");
  EXPECT_EQ(lines[4].rfind("  A1000: L1 max |dPCV| 0.10 mm, dN +1.00 dE +1.00 dU +1.00 mm", 0), 0u)
      << lines[4];
  EXPECT_EQ(lines[103].rfind("  A1099: ", 0), 0u) << lines[103];
  EXPECT_EQ(lines[104], "  ... and 20 more changed");
  EXPECT_EQ(lines[105], "unchanged: 0");

  // Unbounded, the same comparison names every one.
  platform::Result<JsimFile> read = ReadJsimFile(file);
  ASSERT_TRUE(read.ok()) << read.message();
  const std::vector<std::string> all = DiffSummaryLines(file, DiffJsimFile(*read, w.state));
  ASSERT_EQ(all.size(), 4u + 120u + 1u);
  EXPECT_EQ(all[1].find("... and"), std::string::npos);
  EXPECT_NE(all[1].find(", B1149"), std::string::npos);
}
