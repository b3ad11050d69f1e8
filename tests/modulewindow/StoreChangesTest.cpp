// The window and the saved data another program changes while it is open: the real
// antcorrcfg saves under the open window, which reloads, asks or says the workspace is in use;
// a save of its own refused because the store moved is followed by the reload question.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "HostFixture.h"
#include "host/WorkspaceLock.h"
#include "host_qt/QtFileDialog.h"
#include "model/AntennaStore.h"
#include "modulewindow/Resources.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace modulewindowtest {
namespace {

constexpr char kSaveRefused[] =
    "他のプログラムがアンテナデータを保存したため、保存できませんでした。\n"
    "保存されたアンテナデータを読み込みますか？\n"
    "（読み込まない場合、この画面での変更は保存されません。）";
constexpr char kStoreChanged[] =
    "他のプログラムがアンテナデータを保存しました。\n"
    "保存されたアンテナデータを読み込みますか？\n"
    "（読み込むと、保存していない変更は破棄されます。）";
constexpr char kWorkspaceInUse[] =
    "他のプログラムがアンテナデータを使用中です。\n"
    "そのプログラムの終了後、もう一度実行してください。";

// Serves the window's events until done() holds, for at most the test's patience.
bool ServeUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class StoreChangesTest : public HostFixture {
 protected:
  // Opens the window on one antenna (XYZ-9).
  modulewindow::CMainDlg* OpenWindow() {
    SeedPlain();
    OpenHost();
    if (modulewindow::WindowEdit(&cmd) != 1) return nullptr;
    return modulewindow::OpenMainDlg();
  }
  // The real antcorrcfg imports the sample Update.ini into the workspace (a second process
  // saving the store); the number of antennas the store then holds.
  int ImportUpdateInAnotherProgram() {
    const testsupport::CliRun r = testsupport::RunCli(
        {"import-update", testsupport::SamplePath("Update.ini"), "--root", ws.root});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ws.Reloaded().AntennaCount();
  }
  // An unsaved change of the window's own: its one antenna deleted.
  static void DeleteTheOneAntenna(modulewindow::CMainDlg* dlg) {
    dlg->List().SetItemSelected(0, true);
    dlg->DeleteSelectedAntennas();
    ASSERT_EQ(dlg->List().GetItemCount(), 0);
    ASSERT_NE(dlg->State().dirty, 0u);
  }
};

TEST_F(StoreChangesTest, ASaveByAnotherProgramRefillsAWindowWithoutChangesOfItsOwn) {
  modulewindow::CMainDlg* dlg = OpenWindow();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->List().GetItemCount(), 1);
  host_qt::ScriptedMessageBoxResponder boxes;
  const int stored = ImportUpdateInAnotherProgram();
  ASSERT_GT(stored, 1);
  EXPECT_TRUE(ServeUntil([&] { return dlg->List().GetItemCount() == stored; }))
      << dlg->List().GetItemCount() << " rows, the store holds " << stored;
  EXPECT_EQ(dlg->State().AntennaCount(), stored);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
}

// A save that puts a new file in the store's place (as a restore of a damaged store does) is
// seen through the folder, and the file's identity tells it even where the generations agree.
TEST_F(StoreChangesTest, AStoreReplacedByAnotherFileIsReloaded) {
  modulewindow::CMainDlg* dlg = OpenWindow();
  ASSERT_NE(dlg, nullptr);
  testsupport::Workspace other;
  other.AddVendor();
  other.Open({testsupport::MakeAntenna(20002, "NEW-1", "NEW-1"),
              testsupport::MakeAntenna(20003, "NEW-2", "NEW-2")},
             {}, {});
  std::filesystem::rename(other.Working(), ws.Working());
  const platform::Result<model::StoreStamp> replaced = model::ReadStoreStamp(dlg->State().ws);
  ASSERT_TRUE(replaced.ok()) << replaced.message();
  EXPECT_EQ(replaced->generation, dlg->State().storeGeneration) << "the generations agree";
  host_qt::ScriptedMessageBoxResponder boxes;
  EXPECT_TRUE(ServeUntil([&] { return dlg->List().GetItemCount() == 2; }))
      << dlg->List().GetItemCount() << " rows";
  EXPECT_EQ(dlg->List().GetItemText(0, 1), "NEW-1");
  EXPECT_TRUE(boxes.Boxes().empty());
}

struct AnswerCase {
  const char* name;
  int answer;
  bool bReloaded;
};

const AnswerCase kAnswers[] = {{"YesReloads", host::IDYES, true},
                               {"NoKeepsTheUnsavedTables", host::IDNO, false}};

class StoreChangesAnswerTest : public StoreChangesTest,
                               public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(StoreChangesAnswerTest, ASaveByAnotherProgramUnderUnsavedChangesAsks) {
  const AnswerCase& c = GetParam();
  modulewindow::CMainDlg* dlg = OpenWindow();
  ASSERT_NE(dlg, nullptr);
  DeleteTheOneAntenna(dlg);
  host_qt::ScriptedMessageBoxResponder boxes;
  boxes.Answer(c.answer);
  const int stored = ImportUpdateInAnotherProgram();
  ASSERT_TRUE(ServeUntil([&] { return !boxes.Boxes().empty(); }));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kStoreChanged);
  EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Question);
  if (c.bReloaded) {
    EXPECT_EQ(dlg->List().GetItemCount(), stored);
    EXPECT_EQ(dlg->State().dirty, 0u);
  } else {
    EXPECT_EQ(dlg->List().GetItemCount(), 0);
    EXPECT_NE(dlg->State().dirty, 0u);
  }
  EXPECT_EQ(ws.Reloaded().AntennaCount(), stored) << "the window saved nothing";
}

// Before, a save refused because another program had saved only said to reload, and nothing
// reloaded: every later save failed the same way. Now the window asks, and yes reloads.
TEST_P(StoreChangesAnswerTest, ASaveRefusedBecauseTheStoreMovedAsksToReload) {
  const AnswerCase& c = GetParam();
  modulewindow::CMainDlg* dlg = OpenWindow();
  ASSERT_NE(dlg, nullptr);
  DeleteTheOneAntenna(dlg);
  const int stored = ImportUpdateInAnotherProgram();
  host_qt::ScopedFileDialogResponder files([](QFileDialog&) -> std::optional<std::string> {
    return testsupport::SamplePath("JSIM_ANT.001");
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  // The check before the import: keep the tables; the import's question and its report: OK;
  // the question after the refused save: the case's answer.
  boxes.Answer(host::IDNO);
  boxes.Answer(host::IDOK);
  boxes.Answer(host::IDOK);
  boxes.Answer(c.answer);
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes()[0].text, kStoreChanged);
  EXPECT_EQ(boxes.Boxes()[2].icon, QMessageBox::Critical) << boxes.Boxes()[2].text;
  EXPECT_EQ(boxes.Boxes()[3].text, kSaveRefused);
  EXPECT_EQ(boxes.Boxes()[3].flags & host::MB_YESNO, host::MB_YESNO);
  const model::AntCorrState saved = ws.Reloaded();
  EXPECT_EQ(saved.AntennaCount(), stored) << "the refused save wrote nothing";
  EXPECT_TRUE(saved.links.empty());
  if (c.bReloaded) {
    EXPECT_EQ(dlg->State().dirty, 0u);
    EXPECT_FALSE(dlg->State().storeMoved);
    EXPECT_EQ(dlg->List().GetItemCount(), stored);
    EXPECT_TRUE(dlg->State().links.empty());
  } else {
    EXPECT_NE(dlg->State().dirty, 0u);
    EXPECT_FALSE(dlg->State().links.empty()) << "the window's tables stay as they are";
    EXPECT_EQ(dlg->List().GetItemCount(), dlg->State().AntennaCount());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, StoreChangesAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(StoreChangesTest, ACommandDuringTheWindowsImportSaysTheWorkspaceIsInUse) {
  modulewindow::CMainDlg* dlg = OpenWindow();
  ASSERT_NE(dlg, nullptr);
  testsupport::CliRun meanwhile;
  // While the window's import waits at its file dialog, another program tries its import.
  host_qt::ScopedFileDialogResponder files([&](QFileDialog&) -> std::optional<std::string> {
    meanwhile = testsupport::RunCli(
        {"import-update", testsupport::SamplePath("Update.ini"), "--root", ws.root},
        {{"ANTCORRCFG_LOCK_WAIT_MS=0"}});
    return std::nullopt;
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  EXPECT_NE(meanwhile.exitCode, 0);
  EXPECT_NE(meanwhile.err.find("is in use by another program"), std::string::npos) << meanwhile.err;
  EXPECT_EQ(ws.Reloaded().AntennaCount(), 1);
  // Once the window's command has ended, the other program's import goes through.
  const int stored = ImportUpdateInAnotherProgram();
  EXPECT_GT(stored, 1);
}

TEST_F(StoreChangesTest, TheWindowSaysTheWorkspaceIsInUseWhileAnotherProgramHoldsIt) {
  modulewindow::CMainDlg* dlg = OpenWindow();
  ASSERT_NE(dlg, nullptr);
  host::WorkspaceLock other;
  ASSERT_TRUE(other.Acquire(dlg->State().ws, 0).ok());
  int dialogs = 0;
  host_qt::ScopedFileDialogResponder files([&](QFileDialog&) -> std::optional<std::string> {
    ++dialogs;
    return testsupport::SamplePath("JSIM_ANT.001");
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  for (const int command : {modulewindow::kCmdImportJsim, modulewindow::kCmdImportUpdateIni,
                            modulewindow::kCmdRestore, modulewindow::kCmdExport}) {
    SCOPED_TRACE(command);
    const size_t before = boxes.Boxes().size();
    dlg->OnCommand(command);
    ASSERT_EQ(boxes.Boxes().size(), before + 1);
    EXPECT_EQ(boxes.Boxes().back().text, kWorkspaceInUse);
  }
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(dlg->State().dirty, 0u);
}

}  // namespace
}  // namespace modulewindowtest
