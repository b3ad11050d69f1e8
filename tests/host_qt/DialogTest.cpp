// Dialogs built from templates: places in dialog units, closing commands, controls by id, the
// menu's enabling step and the size control's remembered placement.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <set>

#include "host/HostSettings.h"
#include "host_qt/SizControl.h"
#include "host_qt/ZfxDialog.h"
#include "support/TestSupport.h"
#include "tests/host_qt/TestDialogs.h"

namespace {

using namespace testdialogs;

// du is in dialog units and px in pixels. Horizontal values are scaled by the base width / 4 and
// vertical ones by the base height / 8. In the row progress_message, 7 × 6 / 4 = 10.5 becomes 11,
// 11 × 12 / 8 = 16.5 becomes 17, and 186 × 6 / 4 is exactly 279.
struct UnitCase {
  const char* name;
  QRect du;
  host_qt::DialogBaseUnits base;
  QRect px;
};

TEST(DialogUnits, ConvertThroughBaseUnits) {
  const UnitCase cases[] = {
      {"zero", QRect(0, 0, 0, 0), {6, 12}, QRect(0, 0, 0, 0)},
      {"progress_message", QRect(7, 11, 186, 8), {6, 12}, QRect(11, 17, 279, 12)},
      // 7 × 5 / 4 = 8.75 and 23 × 13 / 8 = 37.375: rounded to the nearest pixel.
      {"rounds_to_nearest", QRect(7, 23, 160, 12), {5, 13}, QRect(9, 37, 200, 20)},
      // 2 × 6 / 4 = 3 exactly, 1 × 12 / 8 = 1.5 rounds away from zero.
      {"half_rounds_up", QRect(2, 1, 2, 1), {6, 12}, QRect(3, 2, 3, 2)},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host_qt::DialogUnitsToPixels(c.du, c.base), c.px);
  }
}

TEST(DialogUnits, ControlsStandWhereTheirTemplateFontPutsThem) {
  const host_qt::CResources res = MakeResources();
  host_qt::CZfxDialog dlg(kPlainDialog, nullptr, &res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  // The expected places are computed from the template's own font at run time, not written down as
  // pixels, so the test holds whichever font is installed.
  const host_qt::DialogBaseUnits base =
      host_qt::BaseUnitsOf(host_qt::TemplateFont(*dlg.Template()));
  EXPECT_GT(base.m_nX, 0);
  EXPECT_EQ(dlg.BaseUnits().m_nX, base.m_nX);
  EXPECT_EQ(dlg.GetDlgItem(kText)->geometry(),
            host_qt::DialogUnitsToPixels(QRect(7, 11, 186, 8), base));
  EXPECT_EQ(dlg.ClientArea()->size(),
            host_qt::DialogUnitsToPixels(QRect(0, 0, 199, 65), base).size());
  dlg.DestroyWindow();
}

TEST(DialogUnits, TemplateFontNamesStandForAnInstalledJapaneseFont) {
  const std::string family = host_qt::InstallJapaneseFontSubstitutes();
  if (family.empty()) GTEST_SKIP() << "no Japanese font installed";
  // QFontInfo reports the font that was really matched, while QFont would just repeat the
  // requested name. The match must be the family that the substitution returned.
  const QFontInfo info(QFont(QStringLiteral("ＭＳ Ｐゴシック")));
  EXPECT_EQ(info.family().toStdString(), family);
}

// A dialog that records its handlers and can end itself in its initialisation.
class ProbeDialog : public host_qt::CZfxDialog {
 public:
  using CZfxDialog::CZfxDialog;
  // Zero cannot be used as an end code here, as it means that the dialog is left running.
  int m_nEndInInit = 0;  // non-zero: EndDialog with it during OnInitDialog
  bool m_bShownInInit = false;
  int m_nTimerCalls = 0;
  int m_nDestroyed = 0;
  std::string m_strEdit;
  // Read on each enabling step, so a test can change it between two openings of a menu.
  std::set<int> m_disabled;  // commands the enabling step turns off
  std::vector<int> m_commands;

  int OnInitDialog() override {
    // The base class goes first, and the visibility is noted before EndDialog, so m_bShownInInit
    // tells whether the window was on screen while it was still being initialised.
    CZfxDialog::OnInitDialog();
    m_bShownInInit = Window()->isVisible();
    if (m_nEndInInit != 0) EndDialog(m_nEndInInit);
    return 1;
  }
  // One exchange serves both directions: OK carries the edit's text into m_strEdit, and
  // UpdateData(false) carries the member into the edit.
  void DoDataExchange(host_qt::CDataExchange* pDX) override { DDX_Text(pDX, kEdit, m_strEdit); }
  void OnTimer(unsigned id) override {
    ++m_nTimerCalls;
    // Stops the timer at its first call, so the count stays at 1 however long the event loop runs
    // on.
    KillTimer(id);
  }
  void OnDestroy() override { ++m_nDestroyed; }
  // Notes the command before the base class acts on it, so commands that end the dialog are
  // recorded as well.
  bool OnCommand(int id) override {
    m_commands.push_back(id);
    return CZfxDialog::OnCommand(id);
  }
  void OnUpdateCommand(host_qt::CCmdUI* ui) override {
    // Sets the state both ways, so a command that was turned off comes back at the next step once
    // its id has left the set.
    ui->Enable(m_disabled.count(ui->m_nID) == 0);
  }
};

TEST(Dialog, ModalReturnsItsClosingCommand) {
  const host_qt::CResources res = MakeResources();
  struct Case {
    const char* name;
    int button;  // 0: the hook clicks nothing
    int expected;
  } cases[] = {
      {"ok_button", host_qt::kIdOk, host_qt::kIdOk},
      {"cancel_button", host_qt::kIdCancel, host_qt::kIdCancel},
      {"hook_returns_without_ending", 0, host_qt::kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeDialog dlg(kPlainDialog, nullptr, &res);
    bool visible = false;
    // The hook plays the user while DoModal is running, so it has to be in place before the call.
    // If it returns without ending the dialog, DoModal does not hang but gives kIdCancel, which
    // the third row checks.
    const host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog& d) {
      visible = d.IsWindowVisible();
      d.SetDlgItemText(kEdit, "入力");
      if (c.button != 0) qobject_cast<QPushButton*>(d.GetDlgItem(c.button))->click();
    });
    EXPECT_EQ(dlg.DoModal(), c.expected);
    EXPECT_TRUE(visible);
    // DoModal takes its window down before it returns, so results have to be read from the members
    // and not from the controls.
    EXPECT_EQ(dlg.Window(), nullptr);
    EXPECT_EQ(dlg.m_nDestroyed, 1);
    // OK reads the controls back into the members; Cancel does not.
    EXPECT_EQ(dlg.m_strEdit, c.expected == host_qt::kIdOk ? "入力" : "");
  }
}

TEST(Dialog, EscapeAndTheCloseBoxRunCancel) {
  const host_qt::CResources res = MakeResources();
  for (const char* how : {"escape", "close_box"}) {
    SCOPED_TRACE(how);
    ProbeDialog dlg(kPlainDialog, nullptr, &res);
    const host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog& d) {
      if (std::string(how) == "escape")
        QTest::keyClick(d.Window(), Qt::Key_Escape);
      else
        d.Window()->close();
    });
    EXPECT_EQ(dlg.DoModal(), host_qt::kIdCancel);
    // Both ways must pass through OnCommand, and exactly once: a close that ended the dialog
    // directly would leave the list empty, and one handled twice would leave two entries.
    EXPECT_EQ(dlg.m_commands, std::vector<int>{host_qt::kIdCancel});
  }
}

TEST(Dialog, EndedInItsInitialisationIsNeverShown) {
  const host_qt::CResources res = MakeResources();
  ProbeDialog dlg(kPlainDialog, nullptr, &res);
  dlg.m_nEndInInit = 7;
  bool hooked = false;
  const host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog&) { hooked = true; });
  // Before: the window was shown and the loop entered although the dialog had ended.
  EXPECT_EQ(dlg.DoModal(), 7);
  // The hook stands for the running modal loop, so its not being called shows that the loop was
  // skipped.
  EXPECT_FALSE(hooked);
  EXPECT_FALSE(dlg.m_bShownInInit);

  ProbeDialog modeless(kPlainDialog, nullptr, &res);
  modeless.m_nEndInInit = host_qt::kIdCancel;
  // Create still succeeds for a dialog that ended itself: the window exists but stays hidden even
  // though showing was asked for, and it still has to be destroyed.
  ASSERT_EQ(modeless.Create(0, 1), 1);
  EXPECT_FALSE(modeless.IsWindowVisible());
  modeless.DestroyWindow();
}

// Walks a modeless dialog through its life. The OK button records its command and hides the window
// but does not destroy it; that takes DestroyWindow, which returns 1 the first time and 0
// afterwards, with OnDestroy run once.
TEST(Dialog, ModelessShowsAndKeepsItsClosingCommand) {
  const host_qt::CResources res = MakeResources();
  ProbeDialog dlg(kPlainDialog, nullptr, &res);
  EXPECT_EQ(dlg.Create(0, 0), 1);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.Create(0, 1), 0) << "a second window for one dialog";
  dlg.ShowWindow(host_qt::SW_SHOW);
  EXPECT_TRUE(dlg.IsWindowVisible());
  // Zero means that no closing command has been given yet.
  EXPECT_EQ(dlg.GetClosingCommand(), 0);
  qobject_cast<QPushButton*>(dlg.GetDlgItem(host_qt::kIdOk))->click();
  EXPECT_EQ(dlg.GetClosingCommand(), host_qt::kIdOk);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.DestroyWindow(), 1);
  EXPECT_EQ(dlg.DestroyWindow(), 0);
  EXPECT_EQ(dlg.m_nDestroyed, 1);

  // The resources have no template 999. Create reports this with 0 and DoModal with -1, which
  // cannot be mistaken for a closing command such as kIdCancel.
  host_qt::CZfxDialog unknown(999, nullptr, &res);
  EXPECT_EQ(unknown.Create(0, 1), 0);
  EXPECT_EQ(unknown.DoModal(), -1);
}

TEST(Dialog, ControlsByIdTakeTextsStatesAndColours) {
  const host_qt::CResources res = MakeResources();
  ProbeDialog dlg(kPlainDialog, nullptr, &res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  EXPECT_EQ(dlg.GetDlgItemText(kText), "文字");
  dlg.SetDlgItemText(kText, "しばらくお待ちください。");
  EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(kText))->text().toStdString(),
            "しばらくお待ちください。");
  EXPECT_TRUE(qobject_cast<QLabel*>(dlg.GetDlgItem(kText))->alignment() & Qt::AlignHCenter);
  dlg.EnableDlgItem(host_qt::kIdOk, false);
  EXPECT_FALSE(dlg.IsDlgItemEnabled(host_qt::kIdOk));
  EXPECT_FALSE(dlg.GetDlgItem(host_qt::kIdOk)->isEnabled());
  dlg.ShowDlgItem(kBar, false);
  EXPECT_FALSE(dlg.IsDlgItemShown(kBar));
  EXPECT_TRUE(dlg.IsDlgItemShown(kText));
  dlg.SetDlgItemColors(kText, host_qt::ColorRef(255, 0, 0), host_qt::ColorRef(0, 0, 255));
  EXPECT_EQ(dlg.GetDlgItem(kText)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(dlg.GetDlgItem(kText)->palette().color(QPalette::Window), QColor(0, 0, 255));
  dlg.SetProgressRange(kBar, 1, 7);
  dlg.SetProgressPos(kBar, 3);
  EXPECT_EQ(dlg.GetProgressPos(kBar), 3);
  dlg.SetCloseBoxEnabled(false);
  EXPECT_FALSE(dlg.Window()->windowFlags() & Qt::WindowCloseButtonHint);
  // Qt hides a window when its flags are changed, so SetCloseBoxEnabled has to show it again; this
  // catches a dialog that vanishes with its close box.
  EXPECT_TRUE(dlg.IsWindowVisible());
  dlg.m_strEdit = "push";
  // false means from the members to the controls, the opposite of what OK does.
  dlg.UpdateData(false);
  EXPECT_EQ(dlg.GetDlgItemText(kEdit), "push");
  // Unknown ids have no control and no effect.
  EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
  // Must neither crash nor create anything; the text read back for the unknown id is empty.
  dlg.SetDlgItemText(4242, "x");
  EXPECT_EQ(dlg.GetDlgItemText(4242), "");
  dlg.DestroyWindow();
}

TEST(Dialog, TimerCallsOnTimer) {
  const host_qt::CResources res = MakeResources();
  ProbeDialog dlg(kPlainDialog, nullptr, &res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  EXPECT_EQ(dlg.SetTimer(5, 1), 5u);
  // Runs the event loop while it waits, without which the timer could not fire.
  QTRY_COMPARE(dlg.m_nTimerCalls, 1);
  EXPECT_FALSE(dlg.KillTimer(5)) << "OnTimer killed it already";
  dlg.DestroyWindow();
}

TEST(Dialog, MenuCommandsAreEnabledByTheStepBeforeTheMenuOpens) {
  const host_qt::CResources res = MakeResources();
  ProbeDialog dlg(kMenuDialog, nullptr, &res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  ASSERT_NE(dlg.GetMenuBar(), nullptr);
  QAction* a = dlg.FindMenuCommand(kCmdA);
  QAction* b = dlg.FindMenuCommand(kCmdB);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Entry 1 of the menu bar is the popup that holds both commands. TrackPopupMenu counts the same
  // way further down, where entry 2 is a plain command and is refused.
  QMenu* edit = dlg.GetMenuBar()->actions().at(1)->menu();
  ASSERT_NE(edit, nullptr);
  struct Case {
    const char* name;
    std::set<int> disabled;
    bool aOn, bOn;
  } cases[] = {
      {"none_disabled", {}, true, true},
      {"a_disabled", {kCmdA}, false, true},
      {"both_disabled", {kCmdA, kCmdB}, false, false},
      {"enabled_again", {}, true, true},
  };
  // Each row sets the disabled ids and opens the menu anew, since the states change at the opening
  // and not when the set changes. The last row leaves both commands enabled for the triggers after
  // the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg.m_disabled = c.disabled;
    edit->popup(QPoint(10, 10));  // the step runs as the popup opens
    EXPECT_EQ(a->isEnabled(), c.aOn);
    EXPECT_EQ(b->isEnabled(), c.bOn);
    edit->hide();
  }
  b->trigger();
  dlg.FindMenuCommand(kCmdTop)->trigger();
  EXPECT_EQ(dlg.m_commands, (std::vector<int>{kCmdB, kCmdTop}));

  // A context menu from the same template: enabled by the same step, its choice a command.
  dlg.m_disabled = {kCmdB};
  EXPECT_FALSE(dlg.TrackPopupMenu(kMenu, 2, QPoint(5, 5))) << "a command, not a popup";
  ASSERT_TRUE(dlg.TrackPopupMenu(kMenu, 1, QPoint(5, 5)));
  // Looks at direct children of the window only, so menus deeper in the tree, such as those below
  // the menu bar, are not found by mistake.
  QMenu* popup = dlg.Window()->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->actions().size(), 3);
  // Entry 0 is kCmdA and entry 2 is kCmdB, the one just disabled, so the context menu shows the
  // same states as the menu bar would.
  EXPECT_TRUE(popup->actions()[0]->isEnabled());
  EXPECT_FALSE(popup->actions()[2]->isEnabled());
  popup->actions()[0]->trigger();
  EXPECT_EQ(dlg.m_commands.back(), kCmdA);
  // The popup has an action for kCmdA as well; the lookup by id must still give the menu bar's
  // action, or states would be set on a menu that soon closes.
  EXPECT_EQ(dlg.FindMenuCommand(kCmdA), a) << "the menu bar keeps its own actions";
  popup->close();
  // The exit item is the Cancel command: OnCancel ends the dialog.
  dlg.FindMenuCommand(host_qt::kIdCancel)->trigger();
  EXPECT_EQ(dlg.GetClosingCommand(), host_qt::kIdCancel);
  dlg.DestroyWindow();
}

TEST(SizControl, ListFollowsTheDialogsSize) {
  const host_qt::CResources res = MakeResources();
  host_qt::CZfxDialog dlg(kMenuDialog, nullptr, &res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  host_qt::iSizControl* siz = dlg.GetSizControl();
  ASSERT_NE(siz, nullptr);
  siz->SetHVMax(0, 0);
  siz->SetParent(&dlg);
  siz->SetChild(dlg.GetDlgItem(kList), 48, 1, 1);
  EXPECT_TRUE(siz->IsHorizFree());
  EXPECT_TRUE(siz->IsVertiFree());
  // Taken after SetChild and before the move, so the comparison below sees only the growth: a
  // window 40 wider and 30 higher must give a list 40 wider and 30 higher.
  const QSize list = dlg.GetDlgItem(kList)->size();
  const QRect r = dlg.GetWindowRect();
  dlg.MoveWindow(r.left(), r.top(), r.width() + 40, r.height() + 30);
  EXPECT_EQ(dlg.GetDlgItem(kList)->size(), list + QSize(40, 30));

  host_qt::CZfxDialog fixed(kPlainDialog, nullptr, &res);
  ASSERT_EQ(fixed.Create(0, 0), 1);
  fixed.GetSizControl()->SetParent(&fixed);
  // Here only SetParent was called, on the plain dialog, and neither direction is free.
  EXPECT_FALSE(fixed.GetSizControl()->IsHorizFree());
  EXPECT_FALSE(fixed.GetSizControl()->IsVertiFree());
  fixed.DestroyWindow();
  dlg.DestroyWindow();
}

TEST(SizControl, PlacementIsRememberedInTheWorkspace) {
  testsupport::TempDir dir;
  host::Workspace ws;
  ws.root = dir.Path().string();
  // Written before any placement exists, so that saving one has to update a file with other
  // content; LegacyOs is checked again afterwards.
  testsupport::WriteFile(ws.HostSettingsPath(), "[Host]\r\nLegacyOs=1\r\n");
  // The size controls reach the workspace through this pointer, which does not own it. It has to
  // be set before the dialogs are used and cleared at the end, because ws is a local variable.
  host_qt::SetPlacementWorkspace(&ws);
  const host_qt::CResources res = MakeResources();
  {
    host_qt::CZfxDialog dlg(kMenuDialog, nullptr, &res);
    ASSERT_EQ(dlg.Create(0, 1), 1);
    dlg.GetSizControl()->SetParent(&dlg);
    EXPECT_EQ(dlg.GetSizControl()->GetDefault(), 0) << "nothing remembered yet";
    dlg.MoveWindow(40, 50, 420, 310);
    // The placement is read back only after this call, so the position must have reached the file
    // by the time the window is gone.
    dlg.DestroyWindow();
  }
  // The key is the dialog's template id, which is how the second dialog below, a new object built
  // from the same template, finds the placement again.
  const std::optional<host::WindowPlacement> kept = host::ReadWindowPlacement(ws, kMenuDialog);
  ASSERT_TRUE(kept.has_value());
  const host::WindowPlacement& p = *kept;
  EXPECT_EQ(p.left, 40);
  EXPECT_EQ(p.top, 50);
  EXPECT_EQ(p.width, 420);
  EXPECT_EQ(p.height, 310);
  EXPECT_TRUE(host::ReadHostSettings(ws).legacyOs) << "the other host settings are kept";
  {
    host_qt::CZfxDialog dlg(kMenuDialog, nullptr, &res);
    ASSERT_EQ(dlg.Create(0, 1), 1);
    host_qt::iSizControl* siz = dlg.GetSizControl();
    siz->SetParent(&dlg);
    EXPECT_EQ(siz->GetDefault(), 1);
    EXPECT_EQ(siz->GetDefLeft(), 40);
    EXPECT_EQ(siz->GetDefTop(), 50);
    EXPECT_EQ(siz->GetDefW(), 420);
    EXPECT_EQ(siz->GetDefH(), 310);
    dlg.DestroyWindow();
  }
  host_qt::SetPlacementWorkspace(nullptr);
}

// A placement counts only as four whole numbers with a usable size. "1,2,3,4x" is refused as a
// whole, not read as 4, and a width of 0 is refused although it is a number.
TEST(SizControl, MalformedPlacementsReadAsNone) {
  testsupport::TempDir dir;
  host::Workspace ws;
  ws.root = dir.Path().string();
  const struct {
    const char* name;
    const char* value;
  } cases[] = {{"three_numbers", "1,2,3"},
               {"zero_width", "1,2,0,4"},
               {"trailing_text", "1,2,3,4x"},
               {"words", "left,top,w,h"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the file for each row; the 7 in Dialog7 is the id asked for below.
    testsupport::WriteFile(ws.HostSettingsPath(),
                           std::string("[Placement]\r\nDialog7=") + c.value + "\r\n");
    EXPECT_FALSE(host::ReadWindowPlacement(ws, 7).has_value());
  }
}

}  // namespace
