// The main window's import commands as the controller runs them: the file dialog, the
// question with what the file would change, the refusal, the outcome boxes with the file's
// warnings, the refill, on real files, a real store and scripted boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "importpcv/AntennaEntryChange.h"
#include "importpcv/ImportDiff.h"
#include "importpcv/ImportFixture.h"
#include "importpcv/JsimImport.h"
#include "importpcv/UpdateIniImport.h"
#include "model/AntennaStore.h"
#include "modulewindow/ImportController.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedMessageBox.h"
#include "support/TestSupport.h"

using namespace importpcv;
using importpcvtest::Fixture;
using importpcvtest::ImportWorkspace;
using modulewindow::ImportJsim;
using modulewindow::ImportUpdateIni;

namespace {

using ImportCall =
    std::function<ImportResult(ImportWorkspace&, host::IFileDialog&, host::IMessageBox&)>;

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
  for (const model::JsimPcvRecord& e : t.jsimRecords) {
    std::string name = importpcvtest::Text(e.jsimName);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

}  // namespace

// Before, a version file that could not be written after the store had taken the import was
// shown as "the antenna data could not be saved", followed by a text saying they were.
TEST(ImportController, VersionFileFailingAfterTheSaveSaysTheImportFinished) {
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
    const std::string imd = model::VersionFilePath(w.state.ws);
    std::filesystem::remove(imd);
    std::filesystem::create_directory(imd);
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(Fixture(c.file));
    testsupport::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.run(w, dialog, box);

    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kNotSaved));
    EXPECT_EQ(w.state.dirty, 0u) << "the store took every change";
    ASSERT_EQ(box.Boxes().size(), 2u);
    const testsupport::ScriptedMessageBox::Shown& last = box.Boxes()[1];
    EXPECT_EQ(last.text.rfind("データ取り込みが終了しました！\n", 0), 0u) << last.text;
    EXPECT_NE(last.text.find("保存しましたが"), std::string::npos) << last.text;
    EXPECT_EQ(last.text.find("保存できませんでした"), std::string::npos) << last.text;
    EXPECT_EQ(last.flags, host::MB_OK | host::MB_ICONEXCLAMATION);
    EXPECT_FALSE(w.Reloaded().antennas.empty());
  }
}

// Before, the finished box said nothing of what the file's warnings said; a list of thousands
// would not fit a box, so a kind said often is shown as three and a count, while the report
// keeps every warning with its kind and line.
// The finished box says only that the import finished (its text is the system's); the report
// keeps every warning with its kind and line, and what a front end shows of them counts the
// repeats.
TEST(ImportController, FinishedBoxKeepsItsTextAndTheWarningsAreShownWithRepeatsCounted) {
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
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(w.File("long.001", text));
    testsupport::ScriptedMessageBox box;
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
    EXPECT_NE(shown[0].find("10 行目: ブロックの 7 行を超える"), std::string::npos) << shown[0];
    if (c.summarised) {
      EXPECT_EQ(shown.back(), "…ほか 9 件の読み込まなかった継続行（37, 46, 55, 64, 73, ... 行目）");
    } else {
      for (const std::string& line : shown) EXPECT_EQ(line.find("ほか"), std::string::npos) << line;
    }
  }
}

// Before, the finished box of a file with faults said only that the import had finished: the
// user never heard of a truncated entry read as zeros. The box keeps its text; its details
// name each fault with its line, and a clean file gives a box without details.
TEST(ImportController, FinishedBoxDetailsNameTheFilesFaultsWithTheirLines) {
  struct Case {
    const char* name;
    const char* file;  // in the import fixtures; "": the sample Update.ini of data/
    bool bUpdate;
    std::vector<std::string> says;  // each a line of the details, in order; none: no details
  } cases[] = {
      {"entry cut short by the file's end",
       "truncated_last_entry.001",
       false,
       {"truncated_last_entry.001: 18 行目: エントリ ABC-100 の数値は、L1 の列が定める 22 個のうち "
        "22 個、L2 の 22 個のうち 17 個しかありません。足りない数値は 0 のままです"}},
      {"text where a number stands",
       "text_for_number.001",
       false,
       {"text_for_number.001: 20 行目: エントリ ABC-100: 数値の位置に「abc」があります。0 "
        "として読み込みました"}},
      {"clean phase-characteristic file", "worked_example.001", false, {}},
      {"position with two numbers",
       "position_with_two_numbers.ini",
       true,
       {"position_with_two_numbers.ini: 11 行目: ",
        "MeasMethod0 の 3 つの数値（半径、高さ、スロープ）のうち 2 個"}},
      {"clean antenna update file", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(*c.file != 0 ? Fixture(c.file) : testsupport::SamplePath("Update.ini"));
    testsupport::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.bUpdate ? ImportUpdateIni(w.state, w.st, dialog, box)
                                     : ImportJsim(w.state, w.st, dialog, box);

    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(box.Boxes().size(), 2u);
    const testsupport::ScriptedMessageBox::Shown& finished = box.Boxes()[1];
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
TEST(ImportController, ARefusedFileIsToldWithTheStopBoxAndChangesNothing) {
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
       "21 行目: この行が 127 文字を超えるため読み込みを中止しました。ファイルの残りにはエントリが "
       "1 件あります（25 行目）。このファイルを読み込むと、読まれないまま削除されます",
       "21 行目が 127 文字を超えるため、読み込みを中止しました"},
      {"only the header", "only_header.001", jsim, kJsimLead,
       "1 "
       "行目のヘッダーの後にエントリがありません。このファイルを読み込むとエントリの表が空になりま"
       "す",
       ""},
      {"update file that is an HTML page", "update_html_page.ini", update, kUpdateLead,
       "更新データファイルではありません: [AntDatabaseInfo] の Version も、[AntennaGroup] "
       "から指定されたアンテナセクションもなく、1 行目は ini "
       "の行ではありません。読み込むと更新データのバージョンが消えるだけです",
       "1 行目: 「<!DOCTYPE html>」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    ASSERT_TRUE(ImportJsimSilent(w.state, w.st, Fixture("worked_example.001")).ok());
    const std::string store = testsupport::ReadFile(model::WorkingStorePath(w.state.ws));
    const model::AntCorrState before = w.state;
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(Fixture(c.file));
    testsupport::ScriptedMessageBox box;

    const ImportResult r = c.run(w, dialog, box);

    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kRefused));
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
    EXPECT_EQ(w.state.dirty, 0u);
    EXPECT_EQ(w.state.jsimRecords.size(), before.jsimRecords.size());
    EXPECT_EQ(w.state.antennas.size(), before.antennas.size());
    EXPECT_EQ(0, std::memcmp(&w.state.Slot(4), &before.Slot(4), sizeof(model::VersionSlot)));
    EXPECT_EQ(testsupport::ReadFile(model::WorkingStorePath(w.state.ws)), store);
  }
}

// Before, the question said only that the file would be imported: the user could not see
// which antennas it drops or how far their corrections move before saying OK.
TEST(ImportController, PhaseCharacteristicQuestionShowsTheDiffAndTheImportAppliesIt) {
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
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(file);
    testsupport::ScriptedMessageBox box;
    box.Answer(c.answer);

    const ImportResult r = ImportJsim(w.state, w.st, dialog, box);

    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_GE(box.Boxes().size(), 1u);
    const testsupport::ScriptedMessageBox::Shown& question = box.Boxes()[0];
    EXPECT_EQ(question.text, kJsimQuestion);
    EXPECT_EQ(question.flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
    EXPECT_EQ(question.details,
              file +
                  ": 位相特性ファイルとインストール済みの位相特性エントリの比較\n"
                  "追加: 1: DIFFD\n"
                  "削除: 1: DIFFA\n"
                  "変更: 1\n"
                  "  DIFFB           NONE: L1 最大 |dPCV| 0.70 mm、dN +0.30 dE +0.00 dU -1.20 mm; "
                  "L2 最大 |dPCV| 0.40 mm、dN +0.00 dE -0.50 dU +0.00 mm。欄 version\n"
                  "変更なし: 1");
    // DIFFB's curves as installed and as the file gives them, beside the question.
    EXPECT_EQ(question.png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(EntryNames(w.state), c.entriesAfter);
    EXPECT_EQ(EntryNames(w.Reloaded()), c.entriesAfter);
    EXPECT_EQ(box.Boxes().size(), c.answer == host::IDOK ? 2u : 1u);
  }
}

TEST(ImportController, UpdateFileQuestionShowsTheDiff) {
  ImportWorkspace w;
  const std::string storeBefore = testsupport::ReadFile(w.Working());
  const std::string file = Fixture("update_groups.ini");
  testsupport::ScriptedFileDialog dialog;
  dialog.Choose(file);
  testsupport::ScriptedMessageBox box;
  box.Answer(host::IDCANCEL);

  const ImportResult r = ImportUpdateIni(w.state, w.st, dialog, box);

  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->status, ImportStatus::kCancelled);
  ASSERT_EQ(box.Boxes().size(), 1u);
  const testsupport::ScriptedMessageBox::Shown& question = box.Boxes()[0];
  EXPECT_EQ(question.text, kUpdateQuestion);
  EXPECT_EQ(question.flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
  // What the comparison of the same file gives, line for line.
  platform::Result<UpdateIniFile> read = ReadUpdateIni(file);
  ASSERT_TRUE(read.ok()) << read.message();
  const std::vector<std::string> lines = DiffSummaryLines(file, DiffUpdateIni(*read, w.state));
  EXPECT_EQ(question.details, host::JoinDetails(lines));
  EXPECT_EQ(lines.front(), file + ": 更新データファイルとインストール済みのアンテナの比較");
  EXPECT_NE(question.details.find("\n追加: "), std::string::npos) << question.details;
  EXPECT_EQ(question.png, "") << "an update file changes no curves";
  EXPECT_EQ(testsupport::ReadFile(w.Working()), storeBefore) << "cancelled: nothing saved";
}

// A file that cannot be read for the comparison is asked about without details, and the
// import then ends as it always has, with the stop box: the reader's message alone for the
// phase-characteristic file, below the window's words for the antenna update file.
TEST(ImportController, UnreadableFileIsAskedAboutWithoutDetailsThenFailsAsBefore) {
  const struct {
    const char* name;
    bool bUpdate;
    const char* lead;  // the stop box's words above the reader's message
  } cases[] = {
      {"phase-characteristic file", false, ""},
      {"antenna update file", true, "更新データファイルを読み込めませんでした。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    // A folder where the file should be.
    const std::string path = w.dir.File(c.bUpdate ? "Update.ini" : "JSIM_ANT.001");
    std::filesystem::create_directory(path);
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(path);
    testsupport::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.bUpdate ? ImportUpdateIni(w.state, w.st, dialog, box)
                                     : ImportJsim(w.state, w.st, dialog, box);

    EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kUnreadable));
    ASSERT_EQ(box.Boxes().size(), 2u);
    EXPECT_EQ(box.Boxes()[0].text, c.bUpdate ? kUpdateQuestion : kJsimQuestion);
    EXPECT_EQ(box.Boxes()[0].details, "");
    EXPECT_EQ(box.Boxes()[1].text, c.lead + r.message());
    EXPECT_EQ(box.Boxes()[1].flags, host::MB_OK | host::MB_ICONSTOP);
    EXPECT_EQ(w.state.dirty, 0u) << "nothing read, nothing changed";
  }
}

// A file of thousands of new or changed entries would fill the question's details with a list
// no one reads (and a box too slow to lay it out): each list names its first 100 and counts the
// rest, while the comparison itself, which the command line prints, keeps every name.
TEST(ImportController, LongListsInTheQuestionNameAHundredAndCountTheRest) {
  ImportWorkspace w;
  std::vector<importpcvtest::JsimEntry> installed;
  for (int i = 0; i < 150; ++i) installed.push_back({Numbered('A', 1000 + i)});
  ASSERT_TRUE(
      ImportJsimSilent(w.state, w.st, w.File("installed.001", importpcvtest::JsimText(installed)))
          .ok());
  // The first 120 change, the last 30 are dropped, and 150 new ones come.
  std::vector<importpcvtest::JsimEntry> next;
  for (int i = 0; i < 120; ++i)
    next.push_back({Numbered('A', 1000 + i), "SOK", "GENERATED ANTENNA", 1.0});
  std::vector<std::string> addedNames;
  for (int i = 0; i < 150; ++i) {
    next.push_back({Numbered('B', 1000 + i)});
    addedNames.push_back(Numbered('B', 1000 + i));
  }
  const std::string file = w.File("next.001", importpcvtest::JsimText(next));
  testsupport::ScriptedFileDialog dialog;
  dialog.Choose(file);
  testsupport::ScriptedMessageBox box;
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
  EXPECT_EQ(lines[1], "追加: 150: " + firstHundred + " …ほか 50 件");
  EXPECT_EQ(lines[2], "削除: 30: " + dropped) << "30 is below the bound: all named";
  EXPECT_EQ(lines[3], "変更: 120");
  EXPECT_EQ(lines[4].rfind("  A1000: L1 最大 |dPCV| 0.10 mm、dN +1.00 dE +1.00 dU +1.00 mm", 0), 0u)
      << lines[4];
  EXPECT_EQ(lines[103].rfind("  A1099: ", 0), 0u) << lines[103];
  EXPECT_EQ(lines[104], "  …ほか 20 件の変更");
  EXPECT_EQ(lines[105], "変更なし: 0");

  // Unbounded, the same comparison names every one.
  platform::Result<JsimFile> read = ReadJsimFile(file);
  ASSERT_TRUE(read.ok()) << read.message();
  const std::vector<std::string> all = DiffSummaryLines(file, DiffJsimFile(*read, w.state));
  ASSERT_EQ(all.size(), 4u + 120u + 1u);
  EXPECT_EQ(all[1].find("…ほか"), std::string::npos);
  EXPECT_NE(all[1].find(", B1149"), std::string::npos);
}

TEST(ImportController, JsimCommandAsksThenReports) {
  const unsigned kQuestion = host::MB_OKCANCEL | host::MB_ICONQUESTION;
  const unsigned kStop = host::MB_OK | host::MB_ICONSTOP;
  struct Case {
    const char* name;
    const char* file;  // nullptr: the dialog is cancelled
    int answer;
    bool breakStore;
    std::vector<std::pair<std::string, unsigned>> boxes;  // text start and flags
    bool imported;
  } cases[] = {
      {"dialog cancelled", nullptr, host::IDOK, false, {}, false},
      {"question cancelled",
       "worked_example.001",
       host::IDCANCEL,
       false,
       {{"位相特性ファイルを取り込みます。よろしいですか？", kQuestion}},
       false},
      {"imported",
       "worked_example.001",
       host::IDOK,
       false,
       {{"位相特性ファイルを取り込みます。よろしいですか？", kQuestion},
        {"データ取り込みが終了しました！", host::MB_OK}},
       true},
      // The window told the reader's message alone, with the stop icon, after the command.
      {"file not a JSIM_ANT file is told with the stop box",
       "header_missing_version.001",
       host::IDOK,
       false,
       {{"位相特性ファイルを取り込みます。よろしいですか？", kQuestion},
        {Fixture("header_missing_version.001") + ": ", kStop}},
       false},
      {"store cannot be saved",
       "worked_example.001",
       host::IDOK,
       true,
       {{"位相特性ファイルを取り込みます。よろしいですか？", kQuestion},
        {"アンテナデータを保存できませんでした。", kStop}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    if (c.breakStore) {
      std::filesystem::remove(w.Working());
      std::filesystem::create_directory(w.Working());
    }
    testsupport::ScriptedFileDialog dialog;
    if (c.file) {
      dialog.Choose(Fixture(c.file));
    } else {
      dialog.Cancel();
    }
    testsupport::ScriptedMessageBox box;
    box.Answer(c.answer);

    int refills = 0;
    const ImportResult r = ImportJsim(w.state, w.st, dialog, box, [&] { ++refills; });

    ASSERT_EQ(dialog.Dialogs().size(), 1u);
    const host::FileDialogSettings& d = dialog.Dialogs()[0];
    EXPECT_EQ(d.defaultExt, "001");
    EXPECT_EQ(d.initialFile, "JSIM_ANT.001");
    EXPECT_EQ(host::SplitFileFilter(d.filter),
              (std::vector<std::pair<std::string, std::string>>{{"位相特性ﾌｧｲﾙ(*.001)", "*.001"},
                                                                {"すべてのﾌｧｲﾙ(*.*)", "*.*"}}));
    EXPECT_EQ(d.flags, host::OFN_HIDEREADONLY | host::OFN_PATHMUSTEXIST);

    ASSERT_EQ(box.Boxes().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(box.Boxes()[i].text.rfind(c.boxes[i].first, 0), 0u) << box.Boxes()[i].text;
      EXPECT_EQ(box.Boxes()[i].flags, c.boxes[i].second);
    }
    const bool cancelled = c.answer != host::IDOK || c.file == nullptr;
    // Cancelled is its own outcome: neither a failure nor a finished import.
    if (cancelled) {
      EXPECT_TRUE(r.ok()) << r.message();
    } else if (r.ok()) {
      EXPECT_EQ(r->status, ImportStatus::kFinished);
    }
    EXPECT_EQ(r.ok() && r->status == ImportStatus::kCancelled, cancelled);
    EXPECT_EQ(w.st.pcvFilePath, c.file ? Fixture(c.file) : "");
    if (c.breakStore) {
      EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kNotSaved));
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(refills, 1) << "records were added: the list is refilled";
      continue;
    }
    EXPECT_EQ(refills, c.imported ? 1 : 0);
    EXPECT_EQ(w.Reloaded().antennas.size(), c.imported ? 1u : 0u);
  }
}

TEST(ImportController, UpdateIniCommandAsksThenReports) {
  const std::string question =
      "更新データファイルからアンテナ情報を読み込みます。\nよろしいですか？";
  struct Case {
    const char* name;
    const char* file;  // nullptr: the dialog is cancelled
    int answer;
    std::vector<std::string> boxes;  // the last one may be the start of its text
    unsigned lastFlags;
    size_t antennas;  // in the store afterwards
  } cases[] = {
      {"dialog cancelled", nullptr, host::IDOK, {}, 0, 0},
      {"question cancelled", "update_groups.ini", host::IDCANCEL, {question}, 0, 0},
      {"imported",
       "update_groups.ini",
       host::IDOK,
       {question, "データ取り込みが終了しました！"},
       host::MB_OK,
       3},
      // Before, a name typed for a file that does not exist reported a finished import.
      {"file missing",
       "no_such_update.ini",
       host::IDOK,
       {question, "更新データファイルを読み込めませんでした。\n"},
       host::MB_OK | host::MB_ICONSTOP,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    testsupport::ScriptedFileDialog dialog;
    if (c.file) dialog.Choose(Fixture(c.file));
    testsupport::ScriptedMessageBox box;
    box.Answer(c.answer);
    const ImportResult r = ImportUpdateIni(w.state, w.st, dialog, box);
    ASSERT_EQ(dialog.Dialogs().size(), 1u);
    EXPECT_EQ(dialog.Dialogs()[0].initialFile, "Update.ini");
    EXPECT_EQ(dialog.Dialogs()[0].defaultExt, "ini");
    EXPECT_EQ(dialog.Dialogs()[0].filter, "更新ﾃﾞｰﾀﾌｧｲﾙ(*.ini)|*.ini|すべてのﾌｧｲﾙ(*.*)|*.*||");
    EXPECT_EQ(dialog.Dialogs()[0].flags,
              host::OFN_HIDEREADONLY | host::OFN_PATHMUSTEXIST | host::OFN_EXPLORER);
    ASSERT_EQ(box.Boxes().size(), c.boxes.size());
    for (size_t i = 0; i + 1 < c.boxes.size(); ++i) EXPECT_EQ(box.Boxes()[i].text, c.boxes[i]);
    if (c.boxes.size() == 2) {
      EXPECT_EQ(box.Boxes()[1].text.rfind(c.boxes[1], 0), 0u) << box.Boxes()[1].text;
      EXPECT_EQ(box.Boxes()[1].flags, c.lastFlags);
    } else if (c.boxes.size() == 1) {
      EXPECT_EQ(box.Boxes()[0].text, c.boxes[0]);
    }
    const bool cancelled = c.boxes.size() < 2;
    // Cancelled is its own outcome: neither a failure nor a finished import.
    if (cancelled) {
      EXPECT_TRUE(r.ok()) << r.message();
    } else if (r.ok()) {
      EXPECT_EQ(r->status, ImportStatus::kFinished);
    }
    EXPECT_EQ(r.ok() && r->status == ImportStatus::kCancelled, cancelled);
    EXPECT_EQ(w.Reloaded().antennas.size(), c.antennas);
  }
}

// The window refills after the table was put in the order its import leaves it in: by name
// after the phase-characteristic file, as the command line saves it; table order after the
// antenna update file. A refill before the sort would show (and the next save write) another
// order than the command line's.
TEST(ImportController, RefillFindsTheTableInTheOrderOfTheKind) {
  struct Case {
    const char* name;
    const char* file;
    bool bUpdate;
    bool bByName;
  } cases[] = {
      {"phase-characteristic file", "worked_example.001", false, true},
      {"antenna update file", "update_groups.ini", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w(testsupport::StoreContent()
                          .Add(model::kTypeAntenna, testsupport::Antenna(7, "ZZZ-LAST"))
                          .Add(model::kTypeAntenna, testsupport::Antenna(8, "AAA-FIRST")));
    testsupport::ScriptedFileDialog dialog;
    dialog.Choose(Fixture(c.file));
    testsupport::ScriptedMessageBox box;
    box.Answer(host::IDOK);
    std::vector<std::string> atRefill;
    const auto refill = [&] {
      for (const model::AntennaRecord& a : w.state.antennas)
        atRefill.push_back(importpcvtest::Text(a.rinexName));
    };

    const ImportResult r = c.bUpdate ? ImportUpdateIni(w.state, w.st, dialog, box, refill)
                                     : ImportJsim(w.state, w.st, dialog, box, refill);

    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_GT(atRefill.size(), 2u);
    EXPECT_EQ(std::is_sorted(atRefill.begin(), atRefill.end()), c.bByName);
    if (!c.bByName) {
      EXPECT_EQ(atRefill[0], "ZZZ-LAST");
      EXPECT_EQ(atRefill[1], "AAA-FIRST");
    }
  }
}

namespace {

// The picture beside the phase-characteristic question, for a file on the installed entries.
std::string QuestionPicture(const std::string& file) {
  InstalledDiffWorkspace w;
  testsupport::ScriptedFileDialog dialog;
  dialog.Choose(file);
  testsupport::ScriptedMessageBox box;
  box.Answer(host::IDCANCEL);
  const ImportResult r = ImportJsim(w.state, w.st, dialog, box);
  EXPECT_TRUE(r.ok()) << r.message();
  return box.Boxes().empty() ? std::string("no question") : box.Boxes()[0].png;
}

}  // namespace

// The picture is that of the antenna whose numbers change most; a file that changes none, or
// changes only texts, is asked about without one.
TEST(ImportController, QuestionPictureIsThatOfTheLargestChange) {
  const model::AntennaTables installed = InstalledDiffWorkspace().state;
  platform::Result<JsimFile> file = ReadJsimFile(CliFixture("diff_new.001"));
  ASSERT_TRUE(file.ok()) << file.message();
  const std::optional<AntennaEntryChange> largest =
      LargestEntryChange(installed, TablesAfterImport(*file, installed));
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->name, "DIFFB           NONE");
  EXPECT_DOUBLE_EQ(largest->largestChange, 1.2) << "L1 up 70.0 to 68.8";

  const struct {
    const char* name;
    std::string file;
    bool picture;
  } cases[] = {
      {"numbers change", CliFixture("diff_new.001"), true},
      {"only offsets change", CliFixture("diff_offsets_only.001"), true},
      {"nothing changes", CliFixture("diff_installed.001"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!QuestionPicture(c.file).empty(), c.picture);
  }
}
