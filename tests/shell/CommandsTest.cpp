// The menu commands of the main window reach the engine's interactive commands through the
// real file dialog and message boxes; the commands still to come say so; the antenna
// commands are enabled by the selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <optional>

#include "HostFixture.h"
#include "host_qt/QtFileDialog.h"
#include "shell/Resources.h"
#include "support/FixturePaths.h"

namespace shelltest {
namespace {

using CommandsTest = HostFixture;

TEST_F(CommandsTest, JsimImportThroughTheFileDialogFillsTheListAndSaves) {
  // The tests here share this order: seed the stored data, open the host on it, then let
  // WindowEdit bring up the main window that OpenMainDlg returns.
  SeedPlain();
  OpenHost();
  ASSERT_EQ(shell::WindowEdit(&cmd), 1);
  shell::CMainDlg* dlg = shell::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  // Taken before the import, since the seeded antennas already fill some rows.
  const int rowsBefore = dlg->List().GetItemCount();
  std::vector<std::string> titles;
  // Answers the file dialog with a path in place of a user and must be alive when the command is
  // triggered. The titles are collected only to count how often the dialog was shown.
  host_qt::ScopedFileDialogResponder files([&](QFileDialog& d) -> std::optional<std::string> {
    titles.push_back(d.windowTitle().toStdString());
    return testsupport::SamplePath("JSIM_ANT.001");
  });
  host_qt::ScriptedMessageBoxResponder boxes;  // the confirmation and the report: OK
  // The checks follow directly, so the whole import, dialogs included, has to be finished when
  // trigger() returns.
  dlg->FindMenuCommand(shell::kCmdImportJsim)->trigger();
  EXPECT_EQ(titles.size(), 1u);
  ASSERT_GE(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(dlg->State().m_pLinks.empty());
  EXPECT_GT(dlg->List().GetItemCount(), rowsBefore);
  EXPECT_FALSE(ws.Reloaded().m_pLinks.empty());  // saved
}

TEST_F(CommandsTest, UpdateIniImportThroughTheFileDialog) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(shell::WindowEdit(&cmd), 1);
  shell::CMainDlg* dlg = shell::OpenMainDlg();
  host_qt::ScopedFileDialogResponder files([](QFileDialog&) -> std::optional<std::string> {
    return testsupport::SamplePath("Update.ini");
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(shell::kCmdImportUpdateIni)->trigger();
  ASSERT_GE(boxes.Boxes().size(), 1u);
  // The list shows one row for each antenna in the state.
  EXPECT_EQ(dlg->List().GetItemCount(), dlg->State().m_nAntennaCount());
  // The equalities before and after this line would also hold if the import had done nothing; this
  // one asks for more than a single antenna.
  EXPECT_GT(dlg->State().m_nAntennaCount(), 1);
  EXPECT_EQ(ws.Reloaded().m_nAntennaCount(), dlg->State().m_nAntennaCount());
}

TEST_F(CommandsTest, ACancelledFileDialogChangesNothing) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(shell::WindowEdit(&cmd), 1);
  shell::CMainDlg* dlg = shell::OpenMainDlg();
  // Returning nullopt plays the user who cancels the dialog.
  host_qt::ScopedFileDialogResponder files(
      [](QFileDialog&) -> std::optional<std::string> { return std::nullopt; });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->OnCommand(shell::kCmdImportJsim);
  dlg->OnCommand(shell::kCmdImportUpdateIni);
  // A cancelled choice is not an error, so neither a confirmation nor a report may appear.
  EXPECT_TRUE(boxes.Boxes().empty());
  // No dirty bit may be set, or a later save would treat the state as changed.
  EXPECT_EQ(dlg->State().m_dwDirty, 0u);
}

struct LaterCase {
  const char* name;
  int command;
  int shownTemplate;    // the dialog shown, 0 when none is
  const char* message;  // the one box, nullptr when none
};

// Without an update server set, the management information still opens (its rows show the
// installed versions); the online update says it has no catalogue and never opens.
const LaterCase kLater[] = {
    {"OnlineUpdate", shell::kCmdOnlineUpdate, 0, "オンライン更新情報が取得できませんでした。"},
    {"ManagementInformation", shell::kCmdManagementInfo, shell::kInfoDialog, nullptr}};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one HostFixture already has.
class LaterCommandTest : public HostFixture, public ::testing::WithParamInterface<LaterCase> {};

TEST_P(LaterCommandTest, OpensItsDialog) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(shell::WindowEdit(&cmd), 1);
  shell::CMainDlg* dlg = shell::OpenMainDlg();
  host_qt::ScriptedMessageBoxResponder boxes;
  // Stays 0 if no modal dialog opens, which is what a row with shownTemplate 0 expects.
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
  // The main window must still be open after the command, whether it showed a dialog or a message.
  EXPECT_NE(shell::OpenMainDlg(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, LaterCommandTest, ::testing::ValuesIn(kLater),
                         [](const ::testing::TestParamInfo<LaterCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(CommandsTest, TheMenuHoldsEveryCommandAndTheAntennaOnesFollowTheSelection) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(shell::WindowEdit(&cmd), 1);
  shell::CMainDlg* dlg = shell::OpenMainDlg();
  // The texts are compared with their & marks, so a changed keyboard mnemonic fails the test as
  // well.
  const std::vector<std::pair<int, std::string>> commands = {
      {shell::kCmdOnlineUpdate, "オンライン更新(&O)"},
      {shell::kCmdImportJsim, "位相特性ファイル(JSIM_ANT.001)"},
      {shell::kCmdImportUpdateIni, "アンテナ更新データ(Update.ini)"},
      {shell::kCmdExport, "エクスポート(&P)"},
      {shell::kCmdExit, "終了(&X)"},
      {shell::kCmdAntennaInfo, "アンテナ情報(&P)"},
      {shell::kCmdDeleteAntenna, "アンテナ削除(&D)"},
      {shell::kCmdRestore, "アンテナ情報初期化(&R)"},
      {shell::kCmdManagementInfo, "管理情報(&I)"}};
  for (const auto& [id, text] : commands) {
    QAction* a = dlg->FindMenuCommand(id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_EQ(a->text().toStdString(), text) << id;
  }
  // The menu is reached as the parent of one of its actions; qobject_cast gives nullptr if that
  // parent is not a QMenu.
  auto* edit = qobject_cast<QMenu*>(dlg->FindMenuCommand(shell::kCmdAntennaInfo)->parent());
  ASSERT_NE(edit, nullptr);
  // Sets the enabled states from the current selection, at this point none. It is called again
  // after a row is selected, so that the states are worked out anew.
  dlg->UpdateMenuCommands(edit);
  EXPECT_FALSE(dlg->FindMenuCommand(shell::kCmdAntennaInfo)->isEnabled());
  EXPECT_FALSE(dlg->FindMenuCommand(shell::kCmdDeleteAntenna)->isEnabled());
  // Restoring does not depend on a selected antenna.
  EXPECT_TRUE(dlg->FindMenuCommand(shell::kCmdRestore)->isEnabled());
  dlg->List().SetItemSelected(0, true);
  dlg->UpdateMenuCommands(edit);
  EXPECT_TRUE(dlg->FindMenuCommand(shell::kCmdAntennaInfo)->isEnabled());
  EXPECT_TRUE(dlg->FindMenuCommand(shell::kCmdDeleteAntenna)->isEnabled());
}

}  // namespace
}  // namespace shelltest
