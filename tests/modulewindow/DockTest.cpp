// Docking the main window beside the active document window: the conditions, the width it
// takes, where the document windows go, and the placement it falls back to.
#include <gtest/gtest.h>

#include <QDialog>

#include "HostFixture.h"
#include "host/HostSettings.h"
#include "modulewindow/Resources.h"

namespace modulewindowtest {
namespace {

struct DockCase {
  const char* name;
  int viewWidth = 0;        // 0: the frame's own size (wide)
  int rememberedWidth = 0;  // 0: no remembered placement
  bool bMaximized = true;   // the document window at the start
  int hostFlag = 0;         // the document's host flag
  int viewCount = 1;
  int splitCount = 0;
  bool bCommandPane = true;  // the frame shows its command pane
  bool bTwoWindows = false;  // another document window behind the active one
  bool bDocks = false;
};

const DockCase kCases[] = {
    {.name = "WideViewDocks", .bDocks = true},
    {.name = "EveryDocumentWindowMoves", .bTwoWindows = true, .bDocks = true},
    // A remembered width above the template's, which the window would otherwise keep.
    {.name = "View700Window650DoesNotDock", .viewWidth = 700, .rememberedWidth = 650},
    {.name = "View751Window650Docks", .viewWidth = 751, .rememberedWidth = 650, .bDocks = true},
    {.name = "View750Window650DoesNotDock", .viewWidth = 750, .rememberedWidth = 650},
    {.name = "DocumentWindowNotMaximized", .bMaximized = false},
    {.name = "DocumentBusyInTheHost", .hostFlag = 1},
    {.name = "TwoViews", .viewCount = 2},
    {.name = "SplitWindow", .splitCount = 2},
    {.name = "NoCommandPane", .bCommandPane = false},
};

class DockTest : public HostFixture, public ::testing::WithParamInterface<DockCase> {};

TEST_P(DockTest, DocksOnlyWhenEveryConditionHolds) {
  const DockCase& c = GetParam();
  SeedPlain();
  const host::WindowPlacement remembered{40, 30, c.rememberedWidth, 333};
  if (c.rememberedWidth != 0) {
    const platform::Result<> written =
        host::WriteWindowPlacement(ws.state.ws, modulewindow::kMainDialog, remembered);
    ASSERT_TRUE(written.ok()) << written.message();
  }
  host_qt::CZMDIChildWnd* other = nullptr;
  if (c.bTwoWindows) {
    OpenHost(std::make_unique<host_qt::CZDocument>("他の文書"), false);
    other = child;
    child = frame->OpenDocumentWindow(std::make_unique<host_qt::CZSvyPartDocument>("測量パート 1"),
                                      true);
    Flush();
  } else {
    OpenHost(nullptr, c.bMaximized);
  }
  child->GetActiveDocument()->m_nHostFlag = c.hostFlag;
  child->m_nViewCount = c.viewCount;
  child->m_nSplitCount = c.splitCount;
  frame->SetCommandPaneShown(c.bCommandPane);
  Flush();
  if (c.viewWidth != 0) SetViewWidth(c.viewWidth);
  const QRect view = frame->GetActiveView()->GetWindowRect();
  const QRect before = child->GetWindowRect();

  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  // Set by the docking, which a frame without its command pane does not try.
  EXPECT_EQ(dlg->ChildWasMaximized(), c.bMaximized && c.bCommandPane ? 1 : 0);
  const QRect placed = dlg->GetWindowRect();
  if (c.bDocks) {
    const int w = placed.width();
    if (c.rememberedWidth != 0) {
      EXPECT_EQ(w, c.rememberedWidth);
    }
    EXPECT_EQ(placed, QRect(view.left(), view.top(), w, view.height()));
    EXPECT_FALSE(child->IsZoomed());
    const QRect moved(w + 4, 4, view.width() - w - 4, view.height() - 4);
    EXPECT_EQ(child->GetWindowRect(), moved);
    if (other != nullptr) {
      EXPECT_EQ(other->GetWindowRect(), moved);
    }
  } else {
    EXPECT_EQ(child->IsZoomed(), c.bMaximized);
    if (!c.bMaximized) {
      EXPECT_EQ(child->GetWindowRect(), before);
    }
    if (c.rememberedWidth != 0) {
      EXPECT_EQ(placed,
                QRect(remembered.left, remembered.top, remembered.width, remembered.height));
    }
  }

  // Closing gives the document window its maximized state back when it had it.
  host_qt::ScriptedMessageBoxResponder boxes;
  dlg->OnCommand(host_qt::kIdCancel);
  Flush();
  EXPECT_EQ(modulewindow::OpenMainDlg(), nullptr);
  EXPECT_EQ(child->IsZoomed(), c.bMaximized);
}

INSTANTIATE_TEST_SUITE_P(Cases, DockTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DockCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace modulewindowtest
