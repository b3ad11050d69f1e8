// The question of an interactive import shows, in its details, what the chosen file would
// change in the installed data; its own text stays the question, and a file that cannot be
// read is asked about as before and then fails as before.
#include <gtest/gtest.h>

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
