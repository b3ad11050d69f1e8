// The menu commands of the main window reach the engine's interactive commands through the
// real file dialog and message boxes; the commands still to come say so; the antenna
// commands are enabled by the selection.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "host_qt/MessageBoxPicture.h"
#include "host_qt/QtFileDialog.h"
#include "model/AntennaStore.h"
#include "modulewindow/ImportPicture.h"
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
                ": 位相特性ファイルとインストール済みの位相特性エントリの比較\n"
                "追加: 1: DIFFD\n"
                "削除: 1: DIFFA\n"
                "変更: 1\n"
                "  DIFFB           NONE: L1 最大 |dPCV| 0.70 mm、dN +0.30 dE +0.00 dU -1.20 mm; "
                "L2 最大 |dPCV| 0.40 mm、dN +0.00 dE -0.50 dU +0.00 mm。欄 version\n"
                "変更なし: 1");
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
      finished.details.find(chosen + ": 18 行目: エントリ ABC-100 の数値は、L1 の列が定める 22 個の"
                                     "うち 22 個、L2 の 22 個のうち 17 個しかありません"),
      std::string::npos)
      << finished.details;
}

// Before, the engine's own texts in the boxes' details panes were English in a window that
// speaks Japanese. Read from the real boxes' details panes: an import's warnings and an
// export's failure, made where they happen, arrive in Japanese with their file and line.
TEST_F(CommandsTest, EngineTextsInTheDetailsPanesAreJapanese) {
  const model::AntennaRecord a = testsupport::MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  ws.Open({a}, {testsupport::LinkOf(a, "ABC-100")}, {testsupport::WorkedEntry()});
  // A folder stands where the export's PCV table file goes.
  std::filesystem::create_directories(ws.Custom() + "/ABC-100.pcv/inside");
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  const std::string file = testsupport::FixturePath("importpcv", "text_for_number.001");
  host_qt::ScopedFileDialogResponder files(
      [&](QFileDialog&) -> std::optional<std::string> { return file; });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  ASSERT_FALSE(boxes.Boxes().empty());
  const std::string& imported = boxes.Boxes().back().details;
  EXPECT_NE(imported.find(file + ": 20 行目: エントリ ABC-100: 数値の位置に「abc」があります。"),
            std::string::npos)
      << imported;
  EXPECT_EQ(imported.find("stands where a number should"), std::string::npos) << imported;

  const size_t before = boxes.Boxes().size();
  dlg->FindMenuCommand(modulewindow::kCmdExport)->trigger();
  ASSERT_TRUE(WaitUntilIdle());
  ASSERT_EQ(boxes.Boxes().size(), before + 2);
  const host_qt::ScriptedMessageBoxResponder::Shown& stopped = boxes.Boxes().back();
  EXPECT_EQ(stopped.icon, QMessageBox::Critical) << stopped.text;
  EXPECT_NE(stopped.details.find("ABC-100 の PCV テーブルファイル ABC-100.pcv を " + ws.Custom() +
                                 " に書き込めません: "),
            std::string::npos)
      << stopped.text << "\n"
      << stopped.details;
  EXPECT_EQ(stopped.details.find("cannot write"), std::string::npos) << stopped.details;
}

// The phase-characteristic question shows the picture of the largest change beside its text
// in the real box: its text, icon and buttons stay the window's own.
TEST_F(CommandsTest, JsimImportQuestionShowsThePictureBesideItsText) {
  SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  std::string chosen = testsupport::FixturePath("cli", "diff_installed.001");
  host_qt::ScopedFileDialogResponder files(
      [&](QFileDialog&) -> std::optional<std::string> { return chosen; });
  {
    host_qt::ScriptedMessageBoxResponder boxes;
    dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_TRUE(boxes.Boxes()[0].picture.isEmpty()) << "nothing installed: no change to draw";
  }

  struct Seen {
    std::string text;
    int icon = 0;
    bool pictureVisible = false;
    QSize picture;
    QRect pictureRect;
    QRect textRect;
    QRect boxRect;
  };
  std::vector<Seen> seen;
  host_qt::ScopedMessageBoxResponder responder([&](QMessageBox& box) {
    box.show();
    Flush();
    Seen s;
    s.text = box.text().toStdString();
    s.icon = box.icon();
    if (const QLabel* picture = host_qt::PictureOf(box)) {
      s.pictureVisible = picture->isVisible();
      s.picture = picture->pixmap().size();
      s.pictureRect = picture->geometry();
    }
    if (const auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      s.textRect = text->geometry();
    s.boxRect = box.rect();
    seen.push_back(s);
    box.button(QMessageBox::Cancel) != nullptr ? box.button(QMessageBox::Cancel)->click()
                                               : box.button(QMessageBox::Ok)->click();
    return host_qt::AnswerOf(box);
  });
  chosen = testsupport::FixturePath("cli", "diff_new.001");
  dlg->FindMenuCommand(modulewindow::kCmdImportJsim)->trigger();
  ASSERT_EQ(seen.size(), 1u) << "cancelled at the question";
  const Seen& q = seen[0];
  EXPECT_EQ(q.text, "位相特性ファイルを取り込みます。よろしいですか？");
  EXPECT_EQ(q.icon, QMessageBox::Question);
  EXPECT_TRUE(q.pictureVisible);
  EXPECT_EQ(q.picture,
            QSize(modulewindow::kImportPictureWidth, modulewindow::kImportPictureHeight));
  EXPECT_TRUE(q.boxRect.contains(q.pictureRect)) << "the whole picture inside the box";
  EXPECT_GE(q.pictureRect.left(), q.textRect.right()) << "beside the text, not over it";
  EXPECT_EQ(dlg->State().jsimRecords.size(), 3u) << "cancelled: the installed entries stay";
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
                ": 21 行目: この行が 127 "
                "文字を超えるため読み込みを中止しました。ファイルの残りにはエントリが 1 "
                "件あります（25 行目）。このファイルを読み込むと、読まれないまま削除されます");
  EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_NE(boxes.Boxes()[0].details.find("21 行目が 127 文字を超えるため、読み込みを中止しました"),
            std::string::npos)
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
  EXPECT_EQ(boxes.Boxes()[0].details.rfind(
                file + ": 更新データファイルとインストール済みのアンテナの比較\n"
                       "追加: 1: ANT1",
                0),
            0u)
      << boxes.Boxes()[0].details;
  EXPECT_EQ(boxes.Boxes()[1].text, "データ取り込みが終了しました！");
  EXPECT_NE(boxes.Boxes()[1].details.find(file + ": 11 行目: "), std::string::npos)
      << boxes.Boxes()[1].details;
  EXPECT_NE(
      boxes.Boxes()[1].details.find("MeasMethod0 の 3 つの数値（半径、高さ、スロープ）のうち 2 個"),
      std::string::npos)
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
  ASSERT_TRUE(WaitUntilIdle());
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "位相特性情報を出力します。\nよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[0].details, "");
  EXPECT_EQ(boxes.Boxes()[1].text, "データ出力が終了しました！");
  EXPECT_EQ(boxes.Boxes()[1].details,
            "アンテナ GHI-300（機種番号 10004）は PCV テーブル GHI-300.pcv を指定していますが、"
            "位相特性エントリが関連付けられていません。PCV テーブルファイルは出力せず、"
            "antenna.ini の項目はどのファイルも指していません");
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
  // The window first offers to load what the other program saved: declined, the export
  // goes on with the window's tables; after the refused save it offers the reload again.
  boxes.Answer(host::IDNO);
  boxes.Answer(host::IDOK);
  boxes.Answer(host::IDOK);
  boxes.Answer(host::IDNO);
  dlg->FindMenuCommand(modulewindow::kCmdExport)->trigger();
  ASSERT_TRUE(WaitUntilIdle());
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Question) << boxes.Boxes()[0].text;
  EXPECT_EQ(boxes.Boxes()[1].text, "位相特性情報を出力します。\nよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[2].icon, QMessageBox::Critical) << boxes.Boxes()[2].text;
  EXPECT_NE(boxes.Boxes()[2].text, "データ出力が終了しました！");
  EXPECT_EQ(boxes.Boxes()[3].icon, QMessageBox::Question) << boxes.Boxes()[3].text;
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
  ASSERT_TRUE(WaitUntilIdle());  // the dialog opens once its fetch has ended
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
