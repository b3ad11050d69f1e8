// The antenna information dialog on real widgets: the edits, the four table rows, the position
// rows with their mark, rounding and dashes, stored values beyond the data model, the
// phase-centre picture read back from its chart, and command 32775 from the main window.
#include <gtest/gtest.h>

#include <QChart>
#include <QLineEdit>
#include <QLineSeries>
#include <QTreeWidget>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "model/FixedText.h"
#include "modulewindow/AntDispDlg.h"
#include "modulewindow/Resources.h"
#include "platform/Cp932.h"
#include "plot/PcvChart.h"
#include "plot/PlotArguments.h"
#include "support/Records.h"

namespace modulewindowtest {
namespace {

using Row = std::vector<std::string>;  // the texts of one list row, column by column
using Rows = std::vector<Row>;

const std::string kDash = "－－－";
const char* const kArp = "ARP";
// "ｱﾝﾃﾅ底面中心": the bottom face's name followed by more characters.
const char* const kBottomCentre = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA\x92\x86\x90\x53";

Rows ListRows(host_qt::CGpsListCtrl& list) {
  Rows rows;
  const int columns = list.GetColumnCount();
  for (int r = 0; r < list.GetItemCount(); ++r) {
    Row row;
    for (int c = 0; c < columns; ++c) row.push_back(list.GetItemText(r, c));
    rows.push_back(row);
  }
  return rows;
}

// Opens the dialog on a and hands the live dialog to check.
void ShowDialog(const model::AntennaRecord& a, const model::JsimPcvRecord* entry,
                const std::function<void(modulewindow::CAntDispDlg&)>& check) {
  modulewindow::CAntDispDlg dlg(nullptr);
  dlg.m_antenna = a;
  if (entry != nullptr) dlg.m_pcvEntry = *entry;
  bool bShown = false;
  host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog& d) {
    bShown = true;
    check(static_cast<modulewindow::CAntDispDlg&>(d));
  });
  EXPECT_EQ(dlg.DoModal(), host_qt::kIdCancel);
  EXPECT_TRUE(bShown);
}

Rows PositionRows(const model::AntennaRecord& a) {
  Rows rows;
  ShowDialog(a, nullptr, [&](modulewindow::CAntDispDlg& d) { rows = ListRows(d.PositionList()); });
  return rows;
}

struct PositionCase {
  const char* name;
  const char* manufacturer;
  std::vector<model::MeasurePosition> positions;
  int standard;
  Rows expected;
};

const PositionCase kPositionCases[] = {
    {"OtherMakerBottomFaceZerosShowsDashes",
     "Leica",
     {testsupport::Position(0, 0, 0, testsupport::kBottom)},
     1,
     {{"", "ｱﾝﾃﾅ底面", kDash, kDash, kDash}}},
    {"KorvaneShowsTheZeros",
     "Korvane",
     {testsupport::Position(0, 0, 0, testsupport::kBottom)},
     1,
     {{"", "ｱﾝﾃﾅ底面", "0.00000", "0.00000", "0.00000"}}},
    {"HalvoShowsTheZeros",
     "Halvorsen",
     {testsupport::Position(0, 0, 0, testsupport::kBottom)},
     1,
     {{"", "ｱﾝﾃﾅ底面", "0.00000", "0.00000", "0.00000"}}},
    {"BottomFaceAsSecondPositionShowsTheZeros",
     "Leica",
     {testsupport::Position(0, 0, 0, kArp), testsupport::Position(0, 0, 0, testsupport::kBottom)},
     0,
     {{"○", "ARP", "0.00000", "0.00000", "0.00000"},
      {"", "ｱﾝﾃﾅ底面", "0.00000", "0.00000", "0.00000"}}},
    {"ANameBeginningWithTheBottomFaceShowsDashes",
     "Leica",
     {testsupport::Position(0, 0, 0, kBottomCentre)},
     1,
     {{"", "ｱﾝﾃﾅ底面中心", kDash, kDash, kDash}}},
    {"OneE21CountsAsZero",
     "Leica",
     {testsupport::Position(1e-21, -1e-21, 1e-21, testsupport::kBottom)},
     1,
     {{"", "ｱﾝﾃﾅ底面", kDash, kDash, kDash}}},
    {"OneE19DoesNotCountAsZero",
     "Leica",
     {testsupport::Position(0, 1e-19, 0, testsupport::kBottom)},
     1,
     {{"", "ｱﾝﾃﾅ底面", "0.00000", "0.00000", "0.00000"}}},
    {"StandardHeightRoundedToFourDecimalsOthersNot",
     "Leica",
     {testsupport::Position(0.123456, 0.123456, 0.123456, kArp),
      testsupport::Position(0.123456, 0.123456, 0.123456, "L1")},
     0,
     // 0.123456 prints as 0.12346; rounded first to 0.1235 it prints as 0.12350.
     {{"○", "ARP", "0.12346", "0.12350", "0.12346"}, {"", "L1", "0.12346", "0.12346", "0.12346"}}},
    {"StandardHeightRoundsHalfAwayFromZero",
     "Leica",
     {testsupport::Position(0, 0.5, 0, kArp), testsupport::Position(0, -0.00005, 0, "B"),
      testsupport::Position(0, 0.12345, 0, "C")},
     2,
     {{"", "ARP", "0.00000", "0.50000", "0.00000"},
      {"", "B", "0.00000", "-0.00005", "0.00000"},
      {"○", "C", "0.00000", "0.12350", "0.00000"}}},
    {"NoPositions", "Leica", {}, 0, {}},
};

class PositionRowsTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionRowsTest, ShowsTheStatedTexts) {
  const PositionCase& c = GetParam();
  model::AntennaRecord a = testsupport::MakeAntenna(1, "ANT-1", "ANT-1", c.manufacturer);
  a.positionCount = static_cast<uint8_t>(c.positions.size());
  for (size_t i = 0; i < c.positions.size(); ++i) a.positions[i] = c.positions[i];
  a.standardPosition = static_cast<uint8_t>(c.standard);
  EXPECT_EQ(PositionRows(a), c.expected);
}

INSTANTIATE_TEST_SUITE_P(AntennaInfo, PositionRowsTest, ::testing::ValuesIn(kPositionCases),
                         [](const ::testing::TestParamInfo<PositionCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(AntennaInfo, TheEditsAndTheFourTableRows) {
  model::AntennaRecord a = testsupport::MakePcvAntenna(7, "ABC-100         NONE", "ABC-100.pcv");
  model::SetFieldText(a.detailName, "EXAMPLE GEODETIC ANTENNA");
  model::SetFieldText(a.name, *platform::Utf8ToCp932("製品Ａ"));
  model::SetFieldText(a.manufacturer, "Maker");
  model::SetFieldText(a.partNumber, "P-123");
  model::SetFieldText(a.charCode, "AB");
  model::SetFieldText(a.defaultTable, "default.pct");
  model::SetFieldText(a.defaultTableVersion, "1.0");
  model::SetFieldText(a.ngsTable, "t143200.pct");
  model::SetFieldText(a.ngsTableVersion, "06/12/07");
  model::SetFieldText(a.pcvVersion, "20200401");
  // No IfE table: its row stays with empty texts.
  ShowDialog(a, nullptr, [](modulewindow::CAntDispDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "アンテナ情報");
    const std::pair<int, std::string> edits[] = {
        {modulewindow::kInfoRinexName, "ABC-100         NONE"},
        {modulewindow::kInfoDetailName, "EXAMPLE GEODETIC ANTENNA"},
        {modulewindow::kInfoProductName, "製品Ａ"},
        {modulewindow::kInfoManufacturer, "Maker"},
        {modulewindow::kInfoPartNumber, "P-123"},
        {modulewindow::kInfoCharCode, "AB"}};
    for (const auto& [id, text] : edits) {
      EXPECT_EQ(d.GetDlgItemText(id), text) << id;
      auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
      ASSERT_NE(edit, nullptr) << id;
      EXPECT_TRUE(edit->isReadOnly()) << id;
    }
    const Rows expected = {{"Default Korvane", "default.pct", "1.0"},
                           {"US National Geodetic Survey", "t143200.pct", "06/12/07"},
                           {"Institute for Geodesy", "", ""},
                           {"日本国内向けPCV", "ABC-100.pcv", "20200401"}};
    EXPECT_EQ(ListRows(d.TableList()), expected);
    QTreeWidget* positions = d.PositionList().Widget();
    ASSERT_NE(positions, nullptr);
    const std::vector<std::string> titles = {"標準", "測定位置", "半径(m)", "高さ(m)", "ｽﾛｰﾌﾟ(m)"};
    ASSERT_EQ(positions->columnCount(), 5);
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(positions->headerItem()->text(c).toStdString(), titles[static_cast<size_t>(c)]);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(d.PositionList().GetColumnKind(c), c - 1);
  });
}

// Every text field filled to its last byte without a terminating zero: each shows its own bytes
// only, never the next field's.
TEST(AntennaInfo, FieldsWithoutTerminatorShowTheirOwnBytesOnly) {
  model::AntennaRecord a = testsupport::MakeAntenna(1, "X", "X");
  std::memset(a.rinexName, 'R', sizeof a.rinexName);
  std::memset(a.detailName, 'D', sizeof a.detailName);
  std::memset(a.charCode, 'C', sizeof a.charCode);
  std::memset(a.pcvVersion, 'V', sizeof a.pcvVersion);
  std::memset(a.positions[0].name, 'N', sizeof a.positions[0].name);
  a.standardPosition = 0;
  ShowDialog(a, nullptr, [](modulewindow::CAntDispDlg& d) {
    EXPECT_EQ(d.GetDlgItemText(modulewindow::kInfoRinexName), std::string(25, 'R'));
    EXPECT_EQ(d.GetDlgItemText(modulewindow::kInfoDetailName), std::string(143, 'D'));
    EXPECT_EQ(d.GetDlgItemText(modulewindow::kInfoCharCode), std::string(3, 'C'));
    EXPECT_EQ(d.TableList().GetItemText(3, 2), std::string(13, 'V'));
    EXPECT_EQ(d.PositionList().GetItemText(0, 1), std::string(33, 'N'));
  });
}

// Values a stored record may hold although no import makes them: a count above five, a mark on
// a position beyond the count, numbers that are no lengths.
TEST(AntennaInfo, StoredValuesBeyondTheDataModelAreShownSafely) {
  model::AntennaRecord a = testsupport::MakeAntenna(1, "ODD", "ODD", "Leica");
  a.positionCount = 255;
  a.standardPosition = 200;
  const double nan = std::nan("");
  a.positions[0] = testsupport::Position(1e300, nan, -1e300, testsupport::kBottom);
  for (int p = 1; p < 5; ++p) {
    std::string name = "P";  // appended: GCC 12 at -O3 warns falsely about "P" + string
    name += std::to_string(p);
    a.positions[p] = testsupport::Position(p, p, p, name.c_str());
  }
  const Rows rows = PositionRows(a);
  ASSERT_EQ(rows.size(), 5u);  // only the positions a record holds
  for (const Row& r : rows) EXPECT_EQ(r[0], "") << r[1];
  // 1e300 printed whole, with five decimals; NaN as the C library prints it.
  EXPECT_EQ(rows[0][2].size(), 307u);
  EXPECT_EQ(rows[0][2].substr(0, 20), "10000000000000000525");
  EXPECT_EQ(rows[0][2].substr(301), ".00000");
  EXPECT_EQ(rows[0][3], "    nan");
  EXPECT_EQ(rows[0][4].substr(0, 21), "-10000000000000000525");
  EXPECT_EQ(rows[4], (Row{"", "P4", "4.00000", "4.00000", "4.00000"}));
}

// The rule reads no position beyond the record's five, whatever index it is asked about: the
// record sits alone at the end of a heap block, so a read past it is caught.
TEST(AntennaInfo, ShowsPositionValuesReadsOnlyTheRecord) {
  auto a = std::make_unique<model::AntennaRecord>(testsupport::MakeAntenna(1, "A", "A", "Leica"));
  a->positionCount = 255;
  a->positions[0] = testsupport::Position(0, 0, 0, testsupport::kBottom);
  EXPECT_EQ(modulewindow::ShowsPositionValues(*a, 0), 0);
  for (int p = 1; p < 256; ++p) EXPECT_EQ(modulewindow::ShowsPositionValues(*a, p), 1) << p;
  EXPECT_EQ(modulewindow::ShowsPositionValues(*a, -1), 1);
}

// The points of a series as (elevation, millimetres).
std::vector<QPointF> PointsOf(QChart* chart, const char* name) {
  for (QAbstractSeries* s : chart->series()) {
    if (s->name() == QString::fromUtf8(name)) {
      auto* line = qobject_cast<QLineSeries*>(s);
      if (line == nullptr) break;
      const QList<QPointF> points = line->points();
      return std::vector<QPointF>(points.begin(), points.end());
    }
  }
  ADD_FAILURE() << "no series " << name;
  return {};
}

TEST(AntennaInfo, ThePictureDrawsTheEntrysVariationsAndOffsets) {
  const model::AntennaRecord a = testsupport::MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  const model::JsimPcvRecord entry = testsupport::WorkedEntry();
  ShowDialog(a, &entry, [&](modulewindow::CAntDispDlg& d) {
    QChart* chart = d.PcvChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->series().size(), 2);
    // The packed entry's numbers copied out before they are read.
    double l1[22];
    double l2[22];
    std::memcpy(l1, entry.l1, sizeof l1);
    std::memcpy(l2, entry.l2, sizeof l2);
    const std::pair<const char*, const double*> rows[] = {{"L1", l1}, {"L2", l2}};
    for (const auto& [name, row] : rows) {
      const std::vector<QPointF> points = PointsOf(chart, name);
      ASSERT_EQ(points.size(), 19u) << name;
      for (int k = 0; k < 19; ++k) {
        EXPECT_EQ(points[static_cast<size_t>(k)].x(), 5.0 * k) << name << " " << k;
        EXPECT_EQ(points[static_cast<size_t>(k)].y(), row[3 + k]) << name << " " << k;
      }
    }
    const std::string title = chart->title().toStdString();
    EXPECT_NE(title.find("ABC-100"), std::string::npos) << title;
    EXPECT_NE(title.find("L1 北 0.60 / 東 -0.40 / 上 64.30 mm"), std::string::npos) << title;
    EXPECT_NE(title.find("L2 北 0.30 / 東 0.20 / 上 60.10 mm"), std::string::npos) << title;
    EXPECT_EQ(title.find(plot::kNoEntryText), std::string::npos) << title;
  });
}

TEST(AntennaInfo, WithoutAnEntryThePictureSaysSoAndDrawsNothing) {
  const model::AntennaRecord a = testsupport::MakeAntenna(20001, "XYZ-9", "XYZ-9");
  ShowDialog(a, nullptr, [](modulewindow::CAntDispDlg& d) {
    QChart* chart = d.PcvChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->series().empty());
    const std::string title = chart->title().toStdString();
    EXPECT_NE(title.find("XYZ-9"), std::string::npos) << title;
    EXPECT_NE(title.find(plot::kNoEntryText), std::string::npos) << title;
  });
}

// Numbers that no chart can place (NaN, 1e300) leave their points out instead of spoiling the
// axes; the caption shows them short.
TEST(AntennaInfo, ThePictureLeavesOutNumbersItCannotPlace) {
  const model::AntennaRecord a = testsupport::MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  model::JsimPcvRecord entry = testsupport::WorkedEntry();
  entry.l1[0] = 1e300;
  entry.l1[3 + 4] = std::nan("");
  entry.l2[3 + 18] = 1e300;
  ShowDialog(a, &entry, [&](modulewindow::CAntDispDlg& d) {
    QChart* chart = d.PcvChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(PointsOf(chart, "L1").size(), 18u);
    EXPECT_EQ(PointsOf(chart, "L2").size(), 18u);
    EXPECT_NE(chart->title().toStdString().find("L1 北 1e+300 /"), std::string::npos);
  });
}

TEST(PlotArguments, FrequencyRowsReadBackExactly) {
  const model::JsimPcvRecord entry = testsupport::WorkedEntry();
  double row[22] = {};
  double l1[22];
  std::memcpy(l1, entry.l1, sizeof l1);
  ASSERT_TRUE(plot::ParseFrequencyRow(plot::FormatFrequencyRow(l1), row));
  for (int k = 0; k < 22; ++k) EXPECT_EQ(row[k], l1[k]) << k;
  double odd[22] = {0.1, 1e300, -1e-300, std::nan(""), INFINITY};
  ASSERT_TRUE(plot::ParseFrequencyRow(plot::FormatFrequencyRow(odd), row));
  EXPECT_EQ(row[0], 0.1);
  EXPECT_EQ(row[1], 1e300);
  EXPECT_EQ(row[2], -1e-300);
  EXPECT_TRUE(std::isnan(row[3]));
  EXPECT_EQ(row[4], INFINITY);
}

TEST(PlotArguments, MalformedRowsAreRefused) {
  const model::JsimPcvRecord entry = testsupport::WorkedEntry();
  double l1[22];
  std::memcpy(l1, entry.l1, sizeof l1);
  const std::string ok = plot::FormatFrequencyRow(l1);
  // Built by appends: GCC 12 at -O3 warns falsely about "x" + string.
  const auto cat = [](std::string a, const std::string& b) { return a += b; };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"Empty", ""},
               {"TwentyOne", ok.substr(0, ok.rfind(','))},
               {"TwentyThree", ok + ",1"},
               {"TrailingComma", ok + ","},
               {"EmptyField", cat(",", ok.substr(ok.find(',') + 1))},
               {"NotANumber", cat("x", ok.substr(ok.find(',')))},
               {"TrailingText", ok + "mm"}};
  for (const auto& c : cases) {
    double row[22];
    EXPECT_FALSE(plot::ParseFrequencyRow(c.text, row)) << c.name;
  }
}

using AntennaInfoCommandTest = HostFixture;

// Opens 32775 for the first selected row and returns the names the dialogs showed.
std::vector<std::string> RunInfoCommand(modulewindow::CMainDlg* dlg, bool* bHadChart = nullptr) {
  std::vector<std::string> shown;
  host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog& d) {
    auto& info = static_cast<modulewindow::CAntDispDlg&>(d);
    shown.push_back(info.GetDlgItemText(modulewindow::kInfoRinexName));
    if (bHadChart != nullptr) *bHadChart = !info.PcvChart()->series().empty();
  });
  dlg->OnCommand(modulewindow::kCmdAntennaInfo);
  return shown;
}

TEST_F(AntennaInfoCommandTest, OpensTheFirstSelectedRowsAntennaWithItsEntry) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->List().GetItemCount(), 2);
  // The rows in the order opposite to the table's: a row leads to its record, not to the
  // record at its row number.
  dlg->List().SortItems([](std::uintptr_t x, std::uintptr_t y) { return x < y ? 1 : -1; });
  const std::string first = dlg->List().GetItemText(0, 1);
  dlg->List().SetItemSelected(1, true);
  dlg->List().SetItemSelected(0, true);
  bool bHadChart = false;
  EXPECT_EQ(RunInfoCommand(dlg, &bHadChart), std::vector<std::string>{first});
  EXPECT_EQ(first, "XYZ-9");
  EXPECT_FALSE(bHadChart);  // XYZ-9 has no entry

  dlg->List().SetItemSelected(0, false);
  EXPECT_EQ(RunInfoCommand(dlg, &bHadChart), std::vector<std::string>{"ABC-100"});
  EXPECT_TRUE(bHadChart);
  EXPECT_EQ(dlg->State().dirty, 0u);  // nothing copied back
}

TEST_F(AntennaInfoCommandTest, WithoutASelectionNothingOpens) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(RunInfoCommand(dlg).empty());
}

// A record of the store that counts 200 positions, marks a position it does not hold and keeps
// numbers that are no lengths: the dialog opened by the command shows the five positions a
// record holds.
TEST_F(AntennaInfoCommandTest, AStoredRecordBeyondTheDataModelIsShownSafely) {
  model::AntennaRecord a = testsupport::MakeAntenna(1, "ODD", "ODD", "Leica");
  a.positionCount = 200;
  a.standardPosition = 9;
  a.positions[0] = testsupport::Position(1e300, std::nan(""), 0, testsupport::kBottom);
  ws.Open({a}, {}, {});
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(dlg->State().antennas.at(0).positionCount, 200);  // as stored
  dlg->List().SetItemSelected(0, true);
  Rows rows;
  host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog& d) {
    rows = ListRows(static_cast<modulewindow::CAntDispDlg&>(d).PositionList());
  });
  dlg->OnCommand(modulewindow::kCmdAntennaInfo);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0], "");
  EXPECT_EQ(rows[0][2].size(), 307u);
  EXPECT_EQ(rows[0][3], "    nan");
  EXPECT_EQ(rows[0][4], "0.00000");
}

// A row whose record is no longer in the table (its item data points elsewhere) opens nothing
// and reads nothing there.
TEST_F(AntennaInfoCommandTest, ARowThatLeadsToNoRecordOpensNothing) {
  SeedImported();
  OpenHost();
  ASSERT_EQ(modulewindow::WindowEdit(&cmd), 1);
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  ASSERT_NE(dlg, nullptr);
  const auto base = reinterpret_cast<std::uintptr_t>(dlg->State().antennas.data());
  const std::uintptr_t outside[] = {0, base - sizeof(model::AntennaRecord), base + 1,
                                    base + 2 * sizeof(model::AntennaRecord)};
  for (const std::uintptr_t data : outside) {
    dlg->List().SetItemData(0, data);
    dlg->List().SetItemSelected(0, true);
    EXPECT_EQ(dlg->GetRecordIndex(0), -1) << data - base;
    EXPECT_TRUE(RunInfoCommand(dlg).empty()) << data - base;
  }
  EXPECT_EQ(dlg->GetRecordIndex(5), -1);
  EXPECT_EQ(dlg->GetRecordIndex(-1), -1);
}

}  // namespace
}  // namespace modulewindowtest
