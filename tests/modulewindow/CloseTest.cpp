// The close sequence of the main window on each way of closing it: the message when nothing was
// imported, the questions about unexported and unsaved data, No keeping the window open, and
// what a closed window gives back to the host (the maximized document window, the part pane).
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QtTest/QTest>
#include <tuple>

#include "HostFixture.h"
#include "modulewindow/Resources.h"

namespace modulewindowtest {
namespace {

// Compared with the whole text of the box, line breaks included, so a change of wording in the
// window has to be repeated here.
constexpr char kNotImported[] =
    "位相特性データをインポートしていません。\n\n位相特性データを入手し、インポートを行った後、\n"
    "計算作業を行うようにしてください。";
constexpr char kNotExported[] =
    "位相特性データをエクスポートしてないアンテナが存在します。\n終了してもよろしいですか？";
constexpr char kNotSaved[] = "アンテナデータを保存していませんが、\n終了してもよろしいですか？";
constexpr unsigned kStop = host::MB_OK | host::MB_ICONSTOP;
// MB_DEFBUTTON2 makes No the default of a Yes/No box, so a careless Enter keeps the window open.
// The flags are compared exactly, so losing that default fails the test.
constexpr unsigned kQuestion = host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2;

// A new way also needs its branch in WayName and in Close, and its place in the Values list at the
// end, or it is not run.
enum class Way { kCancel, kEscape, kCloseBox, kExitCommand, kHostMessage, kHostQuits };

const char* WayName(Way w) {
  switch (w) {
    case Way::kCancel:
      return "Cancel";
    case Way::kEscape:
      return "Escape";
    case Way::kCloseBox:
      return "CloseBox";
    case Way::kExitCommand:
      return "ExitCommand";
    case Way::kHostMessage:
      return "HostMessage";
    case Way::kHostQuits:
      return "HostQuits";
  }
  // Reached only by a value outside the enumerators. A question mark is not valid in a test name,
  // so such a value cannot pass as a normal case.
  return "?";
}

struct Expected {
  std::string text;
  unsigned flags;
};

// One state of the data with the boxes it must bring, independent of how the window is closed:
// every row runs with every way.
struct CloseCase {
  const char* name;
  bool bLinks;  // the store holds a link and its entry, not exported
  bool bDirty;  // the tables hold unsaved changes
  // Queued in order. A row may give fewer answers than there are boxes, and the rest get the
  // default: the last row gives none, and its one question ends as No.
  std::vector<int> answers;
  std::vector<Expected> boxes;
  bool bClosed;
};

const CloseCase kCases[] = {
    {"NoLinksStopMessageThenClose", false, false, {}, {{kNotImported, kStop}}, true},
    {"NoLinksUnsavedNoKeepsIt",
     false,
     true,
     {host::IDNO},
     {{kNotImported, kStop}, {kNotSaved, kQuestion}},
     false},
    {"UnexportedUnsavedYesYesCloses",
     true,
     true,
     {host::IDYES, host::IDYES},
     {{kNotExported, kQuestion}, {kNotSaved, kQuestion}},
     true},
    {"UnexportedNoToTheFirstKeepsItWithoutTheSecond",
     true,
     true,
     {host::IDNO},
     {{kNotExported, kQuestion}},
     false},
    {"UnexportedUnsavedYesThenNoKeepsIt",
     true,
     true,
     {host::IDYES, host::IDNO},
     {{kNotExported, kQuestion}, {kNotSaved, kQuestion}},
     false},
    {"UnexportedSavedYesCloses", true, false, {host::IDYES}, {{kNotExported, kQuestion}}, true},
    {"TheDefaultAnswerIsNo", true, true, {}, {{kNotExported, kQuestion}}, false},
};

// The parameter pairs a way with a row; six ways and seven rows make 42 tests, each with its own
// host window.
class CloseTest : public HostFixture,
                  public ::testing::WithParamInterface<std::tuple<Way, CloseCase>> {};

// Starts the closing only. The dialog may be gone on return, so the caller must not use dlg again
// before it knows that the window stayed open.
void Close(Way way, modulewindow::CMainDlg* dlg, host_qt::CZSvyFrameWnd* frame) {
  switch (way) {
    case Way::kCancel:
      dlg->OnCommand(host_qt::kIdCancel);
      break;
    case Way::kEscape:
      QTest::keyClick(dlg->Window(), Qt::Key_Escape);
      break;
    case Way::kCloseBox:
      dlg->Window()->close();
      break;
    case Way::kExitCommand:
      dlg->FindMenuCommand(modulewindow::kCmdExit)->trigger();
      break;
    case Way::kHostMessage:
      host_qt::SendHostMessage(dlg->Window(), host_qt::kMsgCloseCmdWindow);
      break;
    case Way::kHostQuits:
      frame->Widget()->close();
      break;
  }
}

// Without links the stop message comes first and does not hold up closing; with unexported links
// the first question does, and No there means the question about unsaved data is never asked.
TEST_P(CloseTest, AsksWhatItMustAndClosesOrStays) {
  const auto& [way, c] = GetParam();
  if (c.bLinks)
    SeedImported();
  else
    SeedPlain();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  // The starting point for the check after closing: a document window maximized already would
  // prove nothing there.
  ASSERT_FALSE(child->IsZoomed());  // docked beside it
  // Sets a flag directly instead of editing a table, leaving other flags as they are.
  if (c.bDirty) dlg->State().dirty |= 1;

  // Must exist before Close, because the boxes come up while the window is closing.
  host_qt::ScriptedMessageBoxResponder boxes;
  for (int a : c.answers) boxes.Answer(a);
  Close(way, dlg, frame.get());
  Flush();

  ASSERT_EQ(boxes.Boxes().size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    EXPECT_EQ(boxes.Boxes()[i].text, c.boxes[i].text) << i;
    EXPECT_EQ(boxes.Boxes()[i].flags, c.boxes[i].flags) << i;
  }
  // Only pointers and host windows are looked at in this branch, never the closed dialog itself.
  if (c.bClosed) {
    EXPECT_EQ(modulewindow::OpenMainDlg(), nullptr);
    EXPECT_TRUE(frame->CommandWindows().empty());
    // The document window is maximized again and the part pane shown again.
    EXPECT_TRUE(child->IsZoomed());
    EXPECT_TRUE(frame->IsAutoPartPaneShown(kPane));
  } else {
    // The same pointer shows that the window stayed, not that it closed and another opened. Fatal,
    // since the next line uses dlg.
    ASSERT_EQ(modulewindow::OpenMainDlg(), dlg);
    EXPECT_TRUE(dlg->Window()->isVisible());
    EXPECT_FALSE(frame->IsAutoPartPaneShown(kPane));
  }
  // When the host quits, a No must stop the host as well: its frame stays visible exactly when the
  // command window stays open.
  if (way == Way::kHostQuits) {
    EXPECT_EQ(frame->Widget()->isVisible(), !c.bClosed);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Combine(::testing::Values(Way::kCancel, Way::kEscape,
                                                              Way::kCloseBox, Way::kExitCommand,
                                                              Way::kHostMessage, Way::kHostQuits),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Way, CloseCase>>& p) {
                           // Joins both parts into a name such as
                           // Cancel_NoLinksStopMessageThenClose. Row names must be unique and hold
                           // only letters, digits and underscores, as GoogleTest requires.
                           return std::string(WayName(std::get<0>(p.param))) + "_" +
                                  std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace modulewindowtest
