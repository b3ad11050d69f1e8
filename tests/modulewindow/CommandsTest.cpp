// The menu commands of the main window reach the engine's interactive commands through the
// real file dialog and message boxes; the commands still to come say so; the antenna
// commands are enabled by the selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <cstring>
#include <filesystem>
#include <optional>

#include "HostFixture.h"
#include "host_qt/QtFileDialog.h"
#include "model/AntennaStore.h"
#include "modulewindow/Resources.h"
#include "support/FixturePaths.h"
#include "support/Workspace.h"

namespace modulewindowtest {
namespace {

using CommandsTest = HostFixture;

TEST_F(CommandsTest, JsimImportThroughTheFileDialogFillsTheListAndSaves) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  const int rowsBefore = dlg->List().GetItemCount();
  std::vector<std::string> titles;
  host_qt::ScopedFileDialogResponder files([&](QFileDialog& d) -> std::optional<std::string> {
    titles.push_back(d.windowTitle().toStdString());
    return testsupport::SamplePath("JSIM_ANT.001");
  });
  host_qt::ScriptedMessageBoxResponder boxes;  // the confirmation and the report: OK
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  EXPECT_EQ(titles.size(), 1u);
  ASSERT_GE(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(dlg->State().links.empty());
  EXPECT_GT(dlg->List().GetItemCount(), rowsBefore);
  EXPECT_FALSE(ws.Reloaded().links.empty());  // saved
}

TEST_F(CommandsTest, UpdateIniImportThroughTheFileDialog) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  host_qt::ScopedFileDialogResponder files([](QFileDialog&) -> std::optional<std::string> {
    return testsupport::SamplePath("Update.ini");
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdImportUpdateIni)->trigger();
  ASSERT_GE(boxes.Boxes().size(), 1u);
  EXPECT_EQ(dlg->List().GetItemCount(), dlg->State().AntennaCount());
  EXPECT_GT(dlg->State().AntennaCount(), 1);
  EXPECT_EQ(ws.Reloaded().AntennaCount(), dlg->State().AntennaCount());
}

// The window's import asks with what the file would change in the question's details, and
// its finished box names the file's faults with their lines in its details; the texts of both
// stay the window's own. Read back from the real message boxes.
TEST_F(CommandsTest, JsimImportShowsTheDiffBeforeAndTheFaultsAfter) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  std::string chosen;
  host_qt::ScopedFileDialogResponder files(
      [&](QFileDialog&) -> std::optional<std::string> { return chosen; });
  host_qt::ScriptedMessageBoxResponder boxes;  // every question and report: OK

  // The installed entries: DIFFA, DIFFB and DIFFC; the file drops DIFFA, changes DIFFB, keeps
  // DIFFC and adds DIFFD.
  chosen = testsupport::FixturePath("cli", "diff_installed.001");
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  chosen = testsupport::FixturePath("cli", "diff_new.001");
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  const host_qt::ScriptedMessageBoxResponder::Shown& question = boxes.Boxes()[2];
  EXPECT_EQ(question.text, "位相特性ファイルを取り込みます。よろしいですか？");
  EXPECT_EQ(question.icon, QMessageBox::Question);
  EXPECT_EQ(question.details,
            chosen +
                ": phase-characteristic file against the installed phase-characteristic "
                "entries\n"
                "added: 1: DIFFD\n"
                "removed: 1: DIFFA\n"
                "changed: 1\n"
                "  DIFFB           NONE: L1 max |dPCV| 0.70 mm, dN +0.30 dE +0.00 dU -1.20 mm; "
                "L2 max |dPCV| 0.40 mm, dN +0.00 dE -0.50 dU +0.00 mm; fields version\n"
                "unchanged: 1");
  EXPECT_EQ(boxes.Boxes()[3].text, "データ取り込みが終了しました！");
  EXPECT_EQ(boxes.Boxes()[3].details, "") << "a clean file: no details";

  // A file cut short: its last entry's L2 numbers are missing.
  chosen = testsupport::FixturePath("importpcv", "truncated_last_entry.001");
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 6u);
  const host_qt::ScriptedMessageBoxResponder::Shown& finished = boxes.Boxes()[5];
  EXPECT_EQ(finished.text, "データ取り込みが終了しました！");
  EXPECT_EQ(finished.icon, QMessageBox::NoIcon);
  EXPECT_NE(
      finished.details.find(chosen + ": line 18: the entry ABC-100 has 22 of the 22 numbers its L1 "
                                     "columns define and 17 of the 22 of L2"),
      std::string::npos)
      << finished.details;
}

// Before, the window imported a file whose reading stopped at a long line before entries that
// follow, and those entries were gone from the store. On the real window the file is refused
// with the stop box, without the question; the list and the store stay as they were.
TEST_F(CommandsTest, JsimImportOfAFileCutBeforeItsEntriesIsRefusedWithTheStopBox) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  const std::string file = testsupport::FixturePath("importpcv", "line_too_long_in_entries.001");
  host_qt::ScopedFileDialogResponder files(
      [&](QFileDialog&) -> std::optional<std::string> { return file; });
  const int rows = dlg->List().GetItemCount();
  const model::AntCorrState stored = ws.Reloaded();
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "位相特性ファイルの取り込みを中止しました。\nアンテナデータは変更されていません。\n\n" +
                file +
                ": line 21: reading stopped at this line, which is longer than 127 characters, "
                "before 1 entry that the rest of the file holds (at line 25); importing the file "
                "would remove it unread");
  EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_NE(boxes.Boxes()[0].details.find("reading stopped at line 21"), std::string::npos)
      << boxes.Boxes()[0].details;
  EXPECT_EQ(dlg->List().GetItemCount(), rows);
  EXPECT_EQ(dlg->State().dirty, 0u);
  const model::AntCorrState after = ws.Reloaded();
  ASSERT_EQ(after.jsimRecords.size(), stored.jsimRecords.size());
  EXPECT_EQ(0, std::memcmp(after.jsimRecords.data(), stored.jsimRecords.data(),
                           stored.jsimRecords.size() * sizeof(model::JsimPcvRecord)));
  EXPECT_EQ(0, std::memcmp(&after.Slot(3), &stored.Slot(3), sizeof(model::VersionSlot)));
}

TEST_F(CommandsTest, UpdateIniImportShowsItsFaultsInTheFinishedBoxDetails) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  const std::string file = testsupport::FixturePath("importpcv", "position_with_two_numbers.ini");
  host_qt::ScopedFileDialogResponder files(
      [&](QFileDialog&) -> std::optional<std::string> { return file; });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdImportUpdateIni)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "更新データファイルからアンテナ情報を読み込みます。\nよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[0].details.rfind(file + ": antenna update file against the installed "
                                                  "antennas\nadded: 1: ANT1",
                                           0),
            0u)
      << boxes.Boxes()[0].details;
  EXPECT_EQ(boxes.Boxes()[1].text, "データ取り込みが終了しました！");
  EXPECT_NE(boxes.Boxes()[1].details.find(file + ": line 11: "), std::string::npos)
      << boxes.Boxes()[1].details;
  EXPECT_NE(boxes.Boxes()[1].details.find("MeasMethod0 has 2 of its 3 numbers"), std::string::npos)
      << boxes.Boxes()[1].details;
}

// The window's export names, in its finished box's details, the antenna whose antenna.ini
// entry points at a PCV table file that was not written; the box's text stays its own.
TEST_F(CommandsTest, ExportFinishedBoxNamesTheAntennaWithoutItsPhaseEntry) {
  const model::AntennaRecord a = testsupport::MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  const model::AntennaRecord lost = testsupport::MakePcvAntenna(10004, "GHI-300", "GHI-300.pcv");
  ws.Open({a, lost}, {testsupport::LinkOf(a, "ABC-100")}, {testsupport::WorkedEntry()});
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdExport)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "位相特性情報を出力します。\nよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[0].details, "");
  EXPECT_EQ(boxes.Boxes()[1].text, "データ出力が終了しました！");
  EXPECT_EQ(boxes.Boxes()[1].details,
            "the antenna GHI-300 (type 10004) names the PCV table GHI-300.pcv, but no "
            "phase-characteristic entry is linked to it: no PCV table file is written for it, "
            "and its antenna.ini entry points at no file");
}

// Before, when another program had saved the store since the window loaded it, the window's
// save was refused, yet the export delivered the window's unsaved tables and said it had
// finished. Now the refused save stops the export with the stop box, and nothing is delivered.
TEST_F(CommandsTest, ExportAfterARefusedSaveStopsAndDeliversNothing) {
  const model::AntennaRecord a = testsupport::MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  ws.Open({a}, {testsupport::LinkOf(a, "ABC-100")}, {testsupport::WorkedEntry()});
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  // Another program saves the store; the window's tables have a change of their own.
  {
    model::AntCorrState other;
    other.ws = dlg->State().ws;
    testsupport::SearchFolders(other);
    ASSERT_TRUE(model::LoadStore(other, model::StoreSource::Working).ok());
    other.dirty = model::kDirtyAll;
    ASSERT_TRUE(model::SaveStore(other, "test").ok());
  }
  dlg->State().dirty |= model::kDirtyAntennas;
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdExport)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "位相特性情報を出力します。\nよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[1].icon, QMessageBox::Critical) << boxes.Boxes()[1].text;
  EXPECT_NE(boxes.Boxes()[1].text, "データ出力が終了しました！");
  EXPECT_FALSE(std::filesystem::exists(ws.Custom() + "/ABC-100.pcv")) << "nothing delivered";
}

TEST_F(CommandsTest, ACancelledFileDialogChangesNothing) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  host_qt::ScopedFileDialogResponder files(
      [](QFileDialog&) -> std::optional<std::string> { return std::nullopt; });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->OnCommand(modulewindow::kCmdImportJsim);
  dlg->OnCommand(modulewindow::kCmdImportUpdateIni);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(dlg->State().dirty, 0u);
}

struct LaterCase {
  const char* name;
  int command;
  int shownTemplate;    // the dialog shown, 0 when none is
  const char* message;  // the one box, nullptr when none
};

// Without an update server set, the management information still opens (its rows show the
// installed versions); the online update says it has no catalogue and never opens.
const LaterCase kLater[] = {{"OnlineUpdate", modulewindow::kCmdOnlineUpdate, 0,
                             "オンライン更新情報が取得できませんでした。"},
                            {"ManagementInformation", modulewindow::kCmdManagementInfo,
                             modulewindow::kInfoDialog, nullptr}};

class LaterCommandTest : public HostFixture, public ::testing::WithParamInterface<LaterCase> {};

TEST_P(LaterCommandTest, OpensItsDialog) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  host_qt::ScriptedMessageBoxResponder boxes;
  int shownTemplate = 0;
  host_qt::ScopedModalHook modal([&](host_qt::CZfxDialog& d) { shownTemplate = d.TemplateId(); });
  ASSERT_NE(dlg->FindMenuCommand(GetParam().command), nullptr);
  dlg->FindMenuCommand(GetParam().command)->trigger();
  EXPECT_EQ(shownTemplate, GetParam().shownTemplate);
  if (GetParam().message == nullptr) {
    EXPECT_TRUE(boxes.Boxes().empty());
  } else {
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetParam().message);
    EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OK | host::MB_ICONSTOP);
  }
  EXPECT_NE(modulewindow::OpenMainDlg(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, LaterCommandTest, ::testing::ValuesIn(kLater),
                         [](const ::testing::TestParamInfo<LaterCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(CommandsTest, TheMenuHoldsEveryCommandAndTheAntennaOnesFollowTheSelection) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  const std::vector<std::pair<int, std::string>> commands = {
      {modulewindow::kCmdOnlineUpdate, "オンライン更新(&O)"},
      {modulewindow::kCmdImportJsim, "位相特性ファイル(JSIM_ANT.001)"},
      {modulewindow::kCmdImportUpdateIni, "アンテナ更新データ(Update.ini)"},
      {modulewindow::kCmdExport, "エクスポート(&P)"},
      {modulewindow::kCmdExit, "終了(&X)"},
      {modulewindow::kCmdAntennaInfo, "アンテナ情報(&P)"},
      {modulewindow::kCmdDeleteAntenna, "アンテナ削除(&D)"},
      {modulewindow::kCmdRestore, "アンテナ情報初期化(&R)"},
      {modulewindow::kCmdManagementInfo, "管理情報(&I)"}};
  for (const auto& [id, text] : commands) {
    QAction* a = dlg->FindMenuCommand(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_EQ(a->text().toStdString(), text) << id;
  }
  auto* edit = qobject_cast<QMenu*>(dlg->FindMenuCommand(modulewindow::kCmdAntennaInfo)->parent());
  ASSERT_NE(edit, nullptr);
  dlg->UpdateMenuCommands(edit);
  EXPECT_FALSE(dlg->FindMenuCommand(modulewindow::kCmdAntennaInfo)->isEnabled());
  EXPECT_FALSE(dlg->FindMenuCommand(modulewindow::kCmdDeleteAntenna)->isEnabled());
  EXPECT_TRUE(dlg->FindMenuCommand(modulewindow::kCmdRestore)->isEnabled());
  dlg->List().SetItemSelected(0, true);
  dlg->UpdateMenuCommands(edit);
  EXPECT_TRUE(dlg->FindMenuCommand(modulewindow::kCmdAntennaInfo)->isEnabled());
  EXPECT_TRUE(dlg->FindMenuCommand(modulewindow::kCmdDeleteAntenna)->isEnabled());
}

}  // namespace
}  // namespace modulewindowtest
