// Commands and closes that arrive while the export runs (its question and its progress window
// let the pending events run) wait until it has ended, then run in the order they came.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <filesystem>

#include "HostFixture.h"
#include "modulewindow/ProgressDlg.h"
#include "modulewindow/Resources.h"

namespace modulewindowtest {
namespace {

using ExportWaitTest = HostFixture;

struct Seen {
  std::string text;
  bool bBusy;  // shown while the export was running
};

TEST_F(ExportWaitTest, ACommandAndACloseAskedForDuringTheExportRunAfterIt) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->State().vendorPresent, 1);

  std::vector<Seen> seen;
  host_qt::ScopedMessageBoxResponder responder([&](QMessageBox& box) {
    seen.push_back({box.text().toStdString(), dlg->IsBusy()});
    // The export's question is answered OK; the restore's question Cancel.
    if (box.text().startsWith(QStringLiteral("アンテナ情報を初期状態"))) return host::IDCANCEL;
    return box.button(QMessageBox::Ok) != nullptr ? host::IDOK : host::IDYES;
  });
  // Before: the restore command and the host's close ran in the middle of the export, on the
  // tables it was walking, and the close destroyed the window under it.
  QAction* restore = dlg->FindMenuCommand(modulewindow::kCmdRestore);
  ASSERT_NE(restore, nullptr);
  QMetaObject::invokeMethod(
      restore, [restore] { restore->trigger(); }, Qt::QueuedConnection);
  host_qt::PostHostMessage(dlg->Window(), host_qt::kMsgCloseCmdWindow);
  dlg->OnCommand(modulewindow::kCmdExport);
  Flush();

  ASSERT_GE(seen.size(), 3u);
  // The export's own boxes came first, while it ran ...
  EXPECT_TRUE(seen[0].bBusy) << seen[0].text;
  size_t i = 0;
  while (i < seen.size() && seen[i].bBusy) ++i;
  ASSERT_LT(i, seen.size());
  // ... then the restore question, once the export had ended; the close came last and closed.
  EXPECT_EQ(
      seen[i].text,
      "アンテナ情報を初期状態に戻します。\n現在のアンテナ情報は破棄されますが、よろしいですか？");
  for (const Seen& s : seen) EXPECT_EQ(s.text.find("エクスポートしてない"), std::string::npos);
  EXPECT_EQ(modulewindow::OpenMainDlg(), nullptr);
  // The export finished and marked its entry: the store says so.
  const model::AntCorrState after = ws.Reloaded();
  ASSERT_EQ(after.jsimRecords.size(), 1u);
  EXPECT_EQ(after.jsimRecords[0].exported, 1);
}

TEST_F(ExportWaitTest, ExportWithoutTheOfficeSoftwareIsRefused) {
  ws.Open({testsupport::MakeAntenna(20001, "XYZ-9", "XYZ-9")}, {}, {});
  std::filesystem::remove(ws.state.ws.RegistryPath());
  OpenHost();
  host_qt::ScriptedMessageBoxResponder boxes;
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  const size_t before = boxes.Boxes().size();
  dlg->OnCommand(modulewindow::kCmdExport);
  ASSERT_EQ(boxes.Boxes().size(), before + 1);
  EXPECT_EQ(boxes.Boxes().back().text,
            "ＱＦＳ/ＱＤＳがインストールされていません。\nエクスポートを中止します。");
  EXPECT_EQ(boxes.Boxes().back().flags, host::MB_OK | host::MB_ICONEXCLAMATION);
}

TEST_F(ExportWaitTest, RestoreAsksFirstAndCancelKeepsTheTables) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  host_qt::ScriptedMessageBoxResponder boxes;
  boxes.Answer(host::IDCANCEL);
  dlg->OnCommand(modulewindow::kCmdRestore);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
  EXPECT_EQ(dlg->State().links.size(), 1u);
}

}  // namespace
}  // namespace modulewindowtest
