// The module's entry: the document test, the installer, the help topic, the window it opens
// (the part pane hidden meanwhile, the list's columns and rows) and the exports of the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QTreeWidget>
#include <filesystem>

#include "HostFixture.h"
#include "modulewindow/ProgressDlg.h"
#include "modulewindow/Resources.h"
#include "support/Programs.h"

namespace modulewindowtest {
namespace {

namespace fs = std::filesystem;

using EntryTest = HostFixture;

// The store is seeded in full and only the document differs: a plain CZDocument replaces the
// CZSvyPartDocument that OpenHost makes by default, so the refusal can come from nothing but the
// document test.
TEST_F(EntryTest, AnotherDocumentIsRefusedWithItsMessage) {
  SeedImported();
  OpenHost(std::make_unique<host_qt::CZDocument>("図面"));
  // Must exist before WindowEdit runs, since it records the boxes that call shows.
  host_qt::ScriptedMessageBoxResponder boxes;
  EXPECT_EQ(modulewindow::WindowEdit(&cmd), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "有効なﾄﾞｷｭﾒﾝﾄではありません。");
  EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OK);
  EXPECT_EQ(modulewindow::OpenMainDlg(), nullptr);
  EXPECT_EQ(help.Current(), nullptr);
  // The pane is still shown and no topic is set, so a refused call leaves the host as it found it.
  EXPECT_TRUE(frame->IsAutoPartPaneShown(kPane));
}

TEST_F(EntryTest, NoStoreAtAllTheInstallerSaysSoAndNoWindowOpens) {
  OpenHost();  // neither the working nor the pristine store exists
  host_qt::ScriptedMessageBoxResponder boxes;
  EXPECT_EQ(modulewindow::WindowEdit(&cmd), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // the installer's own, none of the module's
  EXPECT_NE(boxes.Boxes()[0].text.find("インストールされていません"), std::string::npos);
  EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OK | host::MB_ICONSTOP);
  EXPECT_EQ(modulewindow::OpenMainDlg(), nullptr);
  EXPECT_EQ(help.Current(), nullptr);
}

TEST_F(EntryTest, MissingWorkingStoreIsInstalledFromThePristineOne) {
  SeedPlain();
  // SeedPlain writes the working store; moving it leaves just the pristine one, holding a single
  // antenna. That one antenna is what the count at the end finds after the installation.
  fs::rename(ws.Working(), ws.Pristine());
  OpenHost();
  host_qt::ScriptedMessageBoxResponder boxes;
  EXPECT_EQ(modulewindow::WindowEdit(&cmd), 1);
  EXPECT_TRUE(fs::is_regular_file(ws.Working()));
  ASSERT_NE(modulewindow::OpenMainDlg(), nullptr);
  EXPECT_EQ(modulewindow::OpenMainDlg()->State().antennas.size(), 1u);
}

TEST_F(EntryTest, OpensTheWindowWithTheHelpTopicPaneHiddenAndTheList) {
  SeedImported();
  OpenHost();
  host_qt::ScriptedMessageBoxResponder boxes;
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  EXPECT_TRUE(boxes.Boxes().empty());
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_NE(dlg->Window(), nullptr);
  EXPECT_TRUE(dlg->Window()->isVisible());
  EXPECT_EQ(dlg->GetWindowText(), "アンテナ位相特性データ設定");
  EXPECT_EQ(dlg->Style(), 769u);
  // The window holds the pointer it was given, not a copy, so the command data must outlive it.
  // The fixture's TearDown destroys the window while cmd still exists.
  EXPECT_EQ(dlg->CmdData(), &cmd);

  const host::TZeltoHelpContext* topic = help.Current();
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->kind, 3);
  EXPECT_EQ(topic->fileName, "AntCorrCfg.dll");
  EXPECT_EQ(topic->number, 0);
  EXPECT_EQ(topic->title, "アンテナ位相特性データ設定-メインヘルプ");

  // OpenHost adds this pane to the frame and passes the same id in cmd.m_nPaneId, which ties the
  // command to the pane.
  EXPECT_FALSE(frame->IsAutoPartPaneShown(kPane));
  ASSERT_NE(dlg->ProgressDlg(), nullptr);
  ASSERT_NE(dlg->ProgressDlg()->Window(), nullptr);
  // The progress window is created along with the main one but stays hidden while no export runs.
  EXPECT_FALSE(dlg->ProgressDlg()->Window()->isVisible());

  host_qt::CGpsListCtrl& list = dlg->List();
  ASSERT_EQ(list.GetColumnCount(), 5);
  const std::vector<std::string> titles = {"No", "アンテナ名", "アンテナ名(詳細)", "製造者",
                                           "PCV Ver."};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(list.Widget()->headerItem()->text(c).toStdString(), titles[c]) << c;
  EXPECT_EQ(list.GetFixColumn(), 0);
  EXPECT_EQ(list.GetIdxColumn(), 1);
  // Filled sorted by name, column 0 left empty.
  ASSERT_EQ(list.GetItemCount(), 2);
  // Column 1 holds the name, which is also the index column checked above.
  EXPECT_EQ(list.GetItemText(0, 1), "ABC-100");
  EXPECT_EQ(list.GetItemText(1, 1), "XYZ-9");
  EXPECT_EQ(list.GetItemText(0, 0), "");
  EXPECT_EQ(list.GetRowHeight(0), 16);
}

TEST_F(EntryTest, ASecondCallBringsTheOpenWindowForward) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* first = modulewindow::OpenMainDlg();
  // Hidden by hand so that the visibility checked below can only come from the second call.
  first->Window()->hide();
  EXPECT_EQ(modulewindow::WindowEdit(&cmd), 1);
  EXPECT_EQ(modulewindow::OpenMainDlg(), first);
  EXPECT_TRUE(first->Window()->isVisible());
  // The same pointer and a single command window show that the second call built nothing new.
  EXPECT_EQ(frame->CommandWindows().size(), 1u);
}

TEST(ModuleLibrary, ExportsTheEntryAndTheHelpTopicsWithCLinkage) {
  // The library is looked for beside the command line program, so both must be built into one
  // folder.
  const std::string bin = fs::path(testsupport::CliPath()).parent_path().string();
  // RTLD_NOW resolves undefined functions at load, so a missing one fails here instead of at its
  // first call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
  void* module = ::dlopen((bin + "/AntCorrCfg.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(module, "WINDOWEDIT"), nullptr);
  // dlsym gives an untyped pointer, so nothing checks these signatures; a change to the exports
  // must be repeated here by hand.
  auto num = reinterpret_cast<int (*)()>(::dlsym(module, "___ZELTOHELP_NUM"));
  auto context = reinterpret_cast<host::TZeltoHelpContext* (*)(int, host::TZeltoHelpContext*)>(
      ::dlsym(module, "___ZELTOHELP_CONTEXT"));
  ASSERT_NE(num, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(num(), 1);
  host::TZeltoHelpContext topic;
  // The caller owns the topic: the function fills it and returns the same pointer. With a count of
  // 1, index 0 is the sole topic.
  EXPECT_EQ(context(0, &topic), &topic);
  EXPECT_EQ(topic.kind, 3);
  EXPECT_EQ(topic.fileName, "AntCorrCfg.dll");
  EXPECT_EQ(topic.number, 0);
  EXPECT_EQ(topic.title, "アンテナ位相特性データ設定-メインヘルプ");
  // Only the entry points are seen from outside; the module's own copy of the layers is not.
  EXPECT_EQ(::dlsym(module, "_ZN5shell10WindowEditEPN7host_qt8ZCmdDataE"), nullptr);
  // The module is never unloaded.
}

}  // namespace
}  // namespace modulewindowtest
