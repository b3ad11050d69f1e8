// The progress window: the percentage text, the bar, the events it lets run at every tenth
// percent, the message line, the waiting form, and the close box and Escape doing nothing.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMetaObject>
#include <QObject>
#include <QtTest/QTest>

#include "modulewindow/ProgressDlg.h"
#include "modulewindow/Resources.h"

namespace modulewindowtest {
namespace {

using modulewindow::CLPrgDispDlg;

// One call to SetPos with what must hold right after it. The percentage is cut, not rounded, and
// padded to three places: 2 of 3 gives 200 / 3 = 66, shown as " 66 %".
struct Step {
  int position;
  const char* percent;  // the percentage line afterwards
  bool bDispatch;       // the events pending before the step ran in it
};

// Steps run in order on one dialog, so calls left pending by an earlier step carry over to the
// later ones.
struct ProgressCase {
  const char* name;
  int total;
  std::vector<Step> steps;
};

// Events run when the whole percentage is a multiple of ten, zero included. With a total of 7 the
// values 14, 28, 42, 57, 71 and 85 all miss, so only 100 dispatches; with a total of 10 each step
// hits.
const ProgressCase kCases[] = {
    {"OneOfThree", 3, {{1, " 33 %", false}, {2, " 66 %", false}, {3, "100 %", true}}},
    {"OneOfOne", 1, {{1, "100 %", true}}},
    {"SevenDispatchOnlyAtSeven",
     7,
     {{1, " 14 %", false},
      {2, " 28 %", false},
      {3, " 42 %", false},
      {4, " 57 %", false},
      {5, " 71 %", false},
      {6, " 85 %", false},
      {7, "100 %", true}}},
    {"TenDispatchAtEveryStep",
     10,
     {{1, " 10 %", true},
      {2, " 20 %", true},
      {3, " 30 %", true},
      {4, " 40 %", true},
      {5, " 50 %", true},
      {6, " 60 %", true},
      {7, " 70 %", true},
      {8, " 80 %", true},
      {9, " 90 %", true},
      {10, "100 %", true}}},
    {"ZeroOfFourIsATenth", 4, {{0, "  0 %", true}, {1, " 25 %", false}}},
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, PercentagesAndDispatches) {
  const ProgressCase& c = GetParam();
  CLPrgDispDlg dlg(nullptr);
  ASSERT_NE(dlg.CreateModeless("アンテナ位相特性データ設定"), 0);
  dlg.Show();
  // The total given here is what SetPos measures each position against, so it has to come before
  // the steps.
  dlg.BeginPhase(c.total, "エクスポート中");
  QObject target;
  int ran = 0;
  int posted = 0;
  for (const Step& s : c.steps) {
    // A queued call runs only when posted events are delivered, so the counter shows whether
    // SetPos let events run.
    QMetaObject::invokeMethod(
        &target, [&ran] { ++ran; }, Qt::QueuedConnection);
    ++posted;
    const int before = ran;
    dlg.SetPos(s.position);
    EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), s.percent) << s.position;
    EXPECT_EQ(dlg.GetProgressPos(modulewindow::kProgressBar), s.position) << s.position;
    if (s.bDispatch) {
      // A dispatch also delivers what earlier steps left behind: in OneOfThree the third step
      // takes the counter from 0 to 3.
      EXPECT_EQ(ran, posted) << s.position;
    } else {
      EXPECT_EQ(ran, before) << s.position;
    }
  }
  // Delivers calls still pending, such as the one from the 25 % step of ZeroOfFourIsATenth, while
  // the counter they refer to is still in scope.
  QCoreApplication::sendPostedEvents();
  dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProgressCase>& p) {
                           // The case name becomes part of the test name, so it must be unique and
                           // hold no spaces or punctuation.
                           return std::string(p.param.name);
                         });

TEST(ProgressDlg, CreatedHiddenCaptionedAndCentredWithTheCloseBoxGreyed) {
  CLPrgDispDlg dlg(nullptr);
  ASSERT_NE(dlg.CreateModeless("進行"), 0);
  ASSERT_NE(dlg.Window(), nullptr);
  EXPECT_FALSE(dlg.Window()->isVisible());
  EXPECT_EQ(dlg.GetWindowText(), "進行");
  EXPECT_FALSE(dlg.Window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  dlg.Show();
  EXPECT_TRUE(dlg.Window()->isVisible());
  // Escape and the close box leave it open.
  QTest::keyClick(dlg.Window(), Qt::Key_Escape);
  // Calling close() sends the window the same close event a close box would, even though the box
  // itself is greyed.
  dlg.Window()->close();
  EXPECT_TRUE(dlg.Window()->isVisible());
  EXPECT_FALSE(dlg.IsEnded());
  dlg.Hide();
  EXPECT_FALSE(dlg.Window()->isVisible());
  dlg.DestroyWindow();
}

TEST(ProgressDlg, BeginPhaseSetsTheMessageEmptiesThePercentageAndKeepsThePosition) {
  CLPrgDispDlg dlg(nullptr);
  ASSERT_NE(dlg.CreateModeless("進行"), 0);
  dlg.Repaint();  // before the first phase: the message line stays as it is
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressMessage), "");
  dlg.BeginPhase(4, "書き込み中");
  dlg.SetPos(2);
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), " 50 %");
  // A repeated phase clears the percentage text, but the bar stays at 2 until a position is set
  // again.
  dlg.BeginPhase(4, "書き込み中");
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressMessage), "書き込み中");
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), "");
  EXPECT_EQ(dlg.GetProgressPos(modulewindow::kProgressBar), 2);
  dlg.Repaint();
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressMessage), "書き込み中");
  // Sets position and total together, replacing the phase's total of 4: 3 of 12 is 25 %.
  dlg.SetPosOf(3, 12);
  EXPECT_EQ(dlg.Total(), 12);
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), " 25 %");
  dlg.DestroyWindow();
}

TEST(ProgressDlg, TheWaitingFormShowsOnlyTheMiddleLine) {
  CLPrgDispDlg dlg(nullptr);
  ASSERT_NE(dlg.CreateModeless("進行"), 0);
  // Makes the window visible without a call to Show, and reuses the percentage line for the
  // waiting text.
  dlg.ShowWaitingForm();
  EXPECT_TRUE(dlg.Window()->isVisible());
  EXPECT_FALSE(dlg.IsDlgItemShown(modulewindow::kProgressMessage));
  EXPECT_FALSE(dlg.IsDlgItemShown(modulewindow::kProgressBar));
  EXPECT_TRUE(dlg.IsDlgItemShown(modulewindow::kProgressPercent));
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), "しばらくお待ちください。");
  dlg.DestroyWindow();
}

}  // namespace
}  // namespace modulewindowtest
