#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ImportFixture.h"
#include "import/JsimImport.h"
#include "import/UpdateIniImport.h"
#include "model/AntennaStore.h"

using namespace importpcv;
using importtest::Fixture;
using importtest::ImportWorkspace;

namespace {

using ImportCall =
    std::function<ImportResult(ImportWorkspace&, host::IFileDialog&, host::IMessageBox&)>;

}  // namespace

// Before, a version file that could not be written after the store had taken the import was
// shown as "the antenna data could not be saved", followed by a text saying they were.
TEST(ImportOutcome, VersionFileFailingAfterTheSaveSaysTheImportFinished) {
  struct Case {
    const char* name;
    const char* file;
    ImportCall run;
  } cases[] = {
      {"phase-characteristic file", "worked_example.001",
       [](ImportWorkspace& w, host::IFileDialog& d, host::IMessageBox& b) {
         return ImportJsim(w.state, w.st, d, b);
       }},
      {"antenna update file", "update_groups.ini",
       [](ImportWorkspace& w, host::IFileDialog& d, host::IMessageBox& b) {
         return ImportUpdateIni(w.state, w.st, d, b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    // A folder where the version file belongs: the store saves, the version file cannot follow.
    const std::string imd = model::VersionFilePath(w.state.m_ws);
    std::filesystem::remove(imd);
    std::filesystem::create_directory(imd);
    host::ScriptedFileDialog dialog;
    dialog.Choose(Fixture(c.file));
    host::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.run(w, dialog, box);

    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(importtest::FailedAt(r, ImportError::kNotSaved));
    EXPECT_EQ(w.state.m_dwDirty, 0u) << "the store took every change";
    ASSERT_EQ(box.Boxes().size(), 2u);
    const host::ScriptedMessageBox::Shown& last = box.Boxes()[1];
    EXPECT_EQ(last.text.rfind("データ取り込みが終了しました！\n", 0), 0u) << last.text;
    EXPECT_NE(last.text.find("were saved"), std::string::npos) << last.text;
    EXPECT_EQ(last.text.find("保存できませんでした"), std::string::npos) << last.text;
    EXPECT_EQ(last.flags, host::MB_OK | host::MB_ICONEXCLAMATION);
    EXPECT_FALSE(w.Reloaded().m_pAntennas.empty());
  }
}

// Before, the finished box said nothing of what the file's warnings said; a list of thousands
// would not fit a box, so a kind said often is shown as three and a count, while the report
// keeps every warning with its kind and line.
// The finished box says only that the import finished (its text is the system's); the report
// keeps every warning with its kind and line, and what a front end shows of them counts the
// repeats.
TEST(ImportOutcome, FinishedBoxKeepsItsTextAndTheWarningsAreShownWithRepeatsCounted) {
  struct Case {
    const char* name;
    int blocks;       // entries with one continuation line too many
    size_t shown;     // warning lines shown
    bool summarised;  // the last of them counts the rest
  } cases[] = {
      {"no warning", 0, 0, false},
      {"two warnings, both in full", 2, 2, false},
      {"twelve warnings of one kind", 12, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    // Entry i starts at line 2 + 9 * i; its eighth continuation line, 10 + 9 * i, is not read.
    std::string text = "FILE=JSIM_ANT.001 VERSION=1.02 LAST_UPDATE=20200401\n";
    for (int i = 0; i < c.blocks; ++i) {
      text += "LONG-" + std::to_string(100 + i) + "              SOK LONG BLOCK\n";
      for (int k = 0; k < 8; ++k) text += "       0.6      -0.4      64.3\n";
    }
    // A block of the usual size last, so that even the file without long blocks holds an entry
    // (a file of none is refused).
    text += "PLAIN-1             SOK PLAIN BLOCK\n";
    for (int k = 0; k < 6; ++k) text += "       0.6      -0.4      64.3\n";
    host::ScriptedFileDialog dialog;
    dialog.Choose(w.File("long.001", text));
    host::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = ImportJsim(w.state, w.st, dialog, box);

    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->warnings.size(), static_cast<size_t>(c.blocks));
    for (int i = 0; i < c.blocks; ++i) {
      EXPECT_EQ(r->warnings[i].kind, WarningKind::kLinesNotRead) << i;
      EXPECT_EQ(r->warnings[i].line, 10 + 9 * i) << i;
    }
    ASSERT_EQ(box.Boxes().size(), 2u);
    EXPECT_EQ(box.Boxes()[1].text, "データ取り込みが終了しました！");

    const std::vector<std::string> shown = ShownWarnings(r->warnings);
    // The box's details hold what is shown of the warnings, one a line.
    EXPECT_EQ(box.Boxes()[1].details, host::JoinDetails(shown));
    ASSERT_EQ(shown.size(), c.shown);
    if (c.shown == 0) continue;
    EXPECT_NE(shown[0].find("line 10: continuation lines"), std::string::npos) << shown[0];
    if (c.summarised) {
      EXPECT_EQ(shown.back(),
                "... and 9 more runs of continuation lines not read (lines 37, 46, 55, 64, 73, "
                "...)");
    } else {
      for (const std::string& line : shown) EXPECT_EQ(line.find("more"), std::string::npos) << line;
    }
  }
}

// Before, the finished box of a file with faults said only that the import had finished: the
// user never heard of a truncated entry read as zeros. The box keeps its text; its details
// name each fault with its line, and a clean file gives a box without details.
TEST(ImportOutcome, FinishedBoxDetailsNameTheFilesFaultsWithTheirLines) {
  struct Case {
    const char* name;
    const char* file;  // in the import fixtures; "": the sample Update.ini of data/
    bool bUpdate;
    std::vector<std::string> says;  // each a line of the details, in order; none: no details
  } cases[] = {
      {"entry cut short by the file's end",
       "truncated_last_entry.001",
       false,
       {"truncated_last_entry.001: line 18: the entry ABC-100 has 22 of the 22 numbers its L1 "
        "columns define and 17 of the 22 of L2; the missing ones stay 0"}},
      {"text where a number stands",
       "text_for_number.001",
       false,
       {"text_for_number.001: line 20: the entry ABC-100: \"abc\" stands where a number should; "
        "read as 0"}},
      {"clean phase-characteristic file", "worked_example.001", false, {}},
      {"position with two numbers",
       "position_with_two_numbers.ini",
       true,
       {"position_with_two_numbers.ini: line 11: ", "MeasMethod0 has 2 of its 3 numbers"}},
      {"clean antenna update file", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    host::ScriptedFileDialog dialog;
    dialog.Choose(*c.file != 0 ? Fixture(c.file) : testsupport::SamplePath("Update.ini"));
    host::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.bUpdate ? ImportUpdateIni(w.state, w.st, dialog, box)
                                     : ImportJsim(w.state, w.st, dialog, box);

    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(box.Boxes().size(), 2u);
    const host::ScriptedMessageBox::Shown& finished = box.Boxes()[1];
    EXPECT_EQ(finished.text, "データ取り込みが終了しました！");
    EXPECT_EQ(finished.flags, host::MB_OK);
    EXPECT_EQ(finished.details, host::JoinDetails(ShownWarnings(r->warnings)));
    if (c.says.empty()) {
      EXPECT_EQ(finished.details, "") << "a clean file gives no details";
      continue;
    }
    size_t at = 0;
    for (const std::string& said : c.says) {
      at = finished.details.find(said, at);
      ASSERT_NE(at, std::string::npos) << said << "\nin: " << finished.details;
    }
  }
}

// Before, the window's import of a file cut at a long line before entries that follow, of a
// file of only a header, or of an error page for Update.ini finished as usual and removed what
// it never read. The file is refused before the question with the stop box, whose text says
// why and whose details hold the file's warnings; nothing changes.
TEST(ImportOutcome, ARefusedFileIsToldWithTheStopBoxAndChangesNothing) {
  const auto jsim = [](ImportWorkspace& w, host::IFileDialog& d, host::IMessageBox& b) {
    return ImportJsim(w.state, w.st, d, b);
  };
  const auto update = [](ImportWorkspace& w, host::IFileDialog& d, host::IMessageBox& b) {
    return ImportUpdateIni(w.state, w.st, d, b);
  };
  constexpr const char* kJsimLead =
      "位相特性ファイルの取り込みを中止しました。\nアンテナデータは変更されていません。\n\n";
  constexpr const char* kUpdateLead =
      "更新データファイルの取り込みを中止しました。\nアンテナデータは変更されていません。\n\n";
  struct Case {
    const char* name;
    const char* file;
    ImportCall run;
    const char* lead;
    const char* reason;   // after "FILE: " in the box's text
    const char* details;  // a part of the box's details; empty: none
  } cases[] = {
      {"reading stopped before entries that follow", "line_too_long_in_entries.001", jsim,
       kJsimLead,
       "line 21: reading stopped at this line, which is longer than 127 characters, before 1 "
       "entry that the rest of the file holds (at line 25); importing the file would remove it "
       "unread",
       "reading stopped at line 21, which is longer than 127 characters"},
      {"only the header", "only_header.001", jsim, kJsimLead,
       "no entry follows the header at line 1; importing the file would empty the entry table", ""},
      {"update file that is an HTML page", "update_html_page.ini", update, kUpdateLead,
       "not an antenna update file: it holds neither a Version in [AntDatabaseInfo] nor an "
       "antenna section named through [AntennaGroup], and its line 1 is no ini line; importing "
       "it would only clear the update version",
       "line 1: \"<!DOCTYPE html>\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    ASSERT_TRUE(ImportJsimSilent(w.state, w.st, Fixture("worked_example.001")).ok());
    const std::string store = testsupport::ReadFile(model::WorkingStorePath(w.state.m_ws));
    const model::AntCorrState before = w.state;
    host::ScriptedFileDialog dialog;
    dialog.Choose(Fixture(c.file));
    host::ScriptedMessageBox box;

    const ImportResult r = c.run(w, dialog, box);

    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(importtest::FailedAt(r, ImportError::kRefused));
    EXPECT_EQ(r.message(), Fixture(c.file) + ": " + c.reason);
    ASSERT_EQ(box.Boxes().size(), 1u) << "no question before the refusal";
    EXPECT_EQ(box.Boxes()[0].text, c.lead + r.message());
    EXPECT_EQ(box.Boxes()[0].flags, host::MB_OK | host::MB_ICONSTOP);
    if (*c.details == 0) {
      EXPECT_EQ(box.Boxes()[0].details, "");
    } else {
      EXPECT_NE(box.Boxes()[0].details.find(c.details), std::string::npos)
          << box.Boxes()[0].details;
    }
    EXPECT_EQ(w.state.m_dwDirty, 0u);
    EXPECT_EQ(w.state.m_pJsimRecords.size(), before.m_pJsimRecords.size());
    EXPECT_EQ(w.state.m_pAntennas.size(), before.m_pAntennas.size());
    EXPECT_EQ(0, std::memcmp(&w.state.Slot(4), &before.Slot(4), sizeof(model::VersionSlot)));
    EXPECT_EQ(testsupport::ReadFile(model::WorkingStorePath(w.state.m_ws)), store);
  }
}
