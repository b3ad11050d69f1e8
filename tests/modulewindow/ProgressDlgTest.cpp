// The progress window: the percentage text, the bar, no event running inside its calls, the
// message line, the waiting form, its modality, and the close box and Escape doing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QObject>
#include <QtTest/QTest>

#include "modulewindow/ProgressDlg.h"
#include "modulewindow/Resources.h"

namespace modulewindowtest {
namespace {

using modulewindow::CLPrgDispDlg;

struct Step {
  int position;
  const char* percent;  // the percentage line afterwards
};

struct ProgressCase {
  const char* name;
  int total;
  std::vector<Step> steps;
};

const ProgressCase kCases[] = {
    {"OneOfThree", 3, {{1, " 33 %"}, {2, " 66 %"}, {3, "100 %"}}},
    {"OneOfOne", 1, {{1, "100 %"}}},
    {"Seven",
     7,
     {{1, " 14 %"},
      {2, " 28 %"},
      {3, " 42 %"},
      {4, " 57 %"},
      {5, " 71 %"},
      {6, " 85 %"},
      {7, "100 %"}}},
    {"TenInTenths",
     10,
     {{1, " 10 %"},
      {2, " 20 %"},
      {3, " 30 %"},
      {4, " 40 %"},
      {5, " 50 %"},
      {6, " 60 %"},
      {7, " 70 %"},
      {8, " 80 %"},
      {9, " 90 %"},
      {10, "100 %"}}},
    {"ZeroOfFourIsATenth", 4, {{0, "  0 %"}, {1, " 25 %"}}},
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// Before, every tenth percent ran the pending events inside the call, commands and closes among
// them, in the middle of the operation.
TEST_P(ProgressTest, PercentagesAndNoEventRunsInside) {
  const ProgressCase& c = GetParam();
  CLPrgDispDlg dlg(nullptr);
  ASSERT_NE(dlg.CreateModeless("アンテナ位相特性データ設定"), 0);
  dlg.Show();
  dlg.BeginPhase(c.total, "エクスポート中");
  QObject target;
  int ran = 0;
  int posted = 0;
  for (const Step& s : c.steps) {
    QMetaObject::invokeMethod(
        &target, [&ran] { ++ran; }, Qt::QueuedConnection);
    ++posted;
    dlg.SetPos(s.position);
    EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), s.percent) << s.position;
    EXPECT_EQ(dlg.GetProgressPos(modulewindow::kProgressBar), s.position) << s.position;
    EXPECT_EQ(ran, 0) << s.position;
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ran, posted);
  dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProgressCase>& p) {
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
  // While it is shown no other window takes input.
  EXPECT_EQ(dlg.Window()->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(QApplication::activeModalWidget(), dlg.Window());
  // Escape and the close box leave it open.
  QTest::keyClick(dlg.Window(), Qt::Key_Escape);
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
  dlg.BeginPhase(4, "書き込み中");
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressMessage), "書き込み中");
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), "");
  EXPECT_EQ(dlg.GetProgressPos(modulewindow::kProgressBar), 2);
  dlg.Repaint();
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressMessage), "書き込み中");
  dlg.SetPosOf(3, 12);
  EXPECT_EQ(dlg.Total(), 12);
  EXPECT_EQ(dlg.GetDlgItemText(modulewindow::kProgressPercent), " 25 %");
  dlg.DestroyWindow();
}

TEST(ProgressDlg, TheWaitingFormShowsOnlyTheMiddleLine) {
  CLPrgDispDlg dlg(nullptr);
  ASSERT_NE(dlg.CreateModeless("進行"), 0);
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
