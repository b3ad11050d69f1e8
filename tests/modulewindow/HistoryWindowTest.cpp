// The window's changes of the antenna data are recorded in the history by the save that
// writes them, and the real antcorrcfg gives each back with undo.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "host_qt/QtFileDialog.h"
#include "model/AntennaStore.h"
#include "model/History.h"
#include "modulewindow/Resources.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/Workspace.h"

namespace modulewindowtest {
namespace {

using HistoryWindowTest = HostFixture;

// The window's flow, driven through its menu with the real file dialog and message boxes.
struct WindowCase {
  const char* name;
  void (*run)(modulewindow::CMainDlg* dlg);
  const char* command;  // how its entry's command begins
  const char* file;     // the sample file the entry names; nullptr: the pristine store
};

void ImportFile(modulewindow::CMainDlg* dlg, int command, const char* sample) {
  host_qt::ScopedFileDialogResponder files([sample](QFileDialog&) -> std::optional<std::string> {
    return testsupport::SamplePath(sample);
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->FindMenuCommand(command)->trigger();
}

TEST_F(HistoryWindowTest, EachChangeOfTheWindowIsRecordedAndCanBeUndone) {
  const std::vector<WindowCase> cases = {
      {"ImportJsim",
       [](modulewindow::CMainDlg* dlg) {
         ImportFile(dlg, modulewindow::kCmdImportJsim, "JSIM_ANT.001");
       },
       "window import-jsim", "JSIM_ANT.001"},
      {"ImportUpdate",
       [](modulewindow::CMainDlg* dlg) {
         ImportFile(dlg, modulewindow::kCmdImportUpdateIni, "Update.ini");
       },
       "window import-update", "Update.ini"},
      {"Restore",
       [](modulewindow::CMainDlg* dlg) {
         host_qt::ScriptedMessageBoxResponder boxes;
         boxes.Answer(host::IDOK);
         dlg->FindMenuCommand(modulewindow::kCmdRestore)->trigger();
       },
       "window restore", nullptr},
      // A deletion is saved by the next save, here an import, whose entry names both.
      {"DeleteThenImport",
       [](modulewindow::CMainDlg* dlg) {
         dlg->List().SetItemSelected(0, true);
         {
           host_qt::ScriptedMessageBoxResponder boxes;
           boxes.Answer(host::IDOK);
           dlg->FindMenuCommand(modulewindow::kCmdDeleteAntenna)->trigger();
         }
         ImportFile(dlg, modulewindow::kCmdImportUpdateIni, "Update.ini");
       },
       "window delete (1 antenna: ", "Update.ini"},
  };
  SeedPlain();
  // The data as installed, for the restore: one antenna of its own.
  testsupport::Workspace other;
  other.AddVendor();
  other.HostSettings(true, "");
  other.Open({testsupport::MakeAntenna(9, "PRISTINE", "P")}, {}, {});
  std::filesystem::create_directories(std::filesystem::path(ws.Pristine()).parent_path());
  std::filesystem::copy_file(other.Working(), ws.Pristine());
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);

  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = testsupport::RunCli({"dump", "--root", ws.root}).out;
    c.run(dlg);
    const auto history = model::ReadHistory(ws.Working());
    ASSERT_TRUE(history.ok()) << history.message();
    ASSERT_FALSE(history->empty());
    const model::HistoryEntry& e = history->back();
    EXPECT_EQ(e.command.rfind(c.command, 0), 0u) << e.command;
    EXPECT_TRUE(e.command.ends_with(c.file ? c.file == std::string("JSIM_ANT.001") ? "import-jsim"
                                                                                   : "import-update"
                                           : "restore"))
        << e.command;
    ASSERT_TRUE(e.file.has_value());
    const std::string file = c.file ? testsupport::SamplePath(c.file) : ws.Pristine();
    EXPECT_EQ(e.file->name, file);
    EXPECT_EQ(e.file->size, std::filesystem::file_size(file));
    EXPECT_EQ(e.file->sha256.size(), 64u);
    EXPECT_TRUE(e.undoable);

    // The command line gives the window's change back; the window then reloads it.
    const testsupport::CliRun undo = testsupport::RunCli({"undo", "--root", ws.root});
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_NE(testsupport::RunCli({"dump", "--root", ws.root}).out, "");
    const auto after = model::ReadHistory(ws.Working());
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->back().undoes, e.number);
    ASSERT_TRUE(model::ReloadStore(dlg->State()).ok());
    dlg->FillAntennaList();
    // And the undo is undone again, so that the next flow starts from the window's change.
    ASSERT_EQ(testsupport::RunCli({"undo", "--root", ws.root}).exitCode, 0);
    ASSERT_TRUE(model::ReloadStore(dlg->State()).ok());
    dlg->FillAntennaList();
    EXPECT_NE(testsupport::RunCli({"dump", "--root", ws.root}).out, before);
  }
}

}  // namespace
}  // namespace modulewindowtest
