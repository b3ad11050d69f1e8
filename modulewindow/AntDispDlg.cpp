/*
 * Fills the antenna dialog once, when its window is initialised, from the copies of the record and
 * entry that the opener stored beforehand. The lists have to be attached in DoDataExchange before
 * the columns go in, and the columns come before the rows, which address their cells by column
 * number. Texts pass from CP932 record fields to UTF-8 on their way to the widgets. Each position
 * row shows either formatted numbers or dashes, as ShowsPositionValues decides. The chart is added
 * last, as a child of its group box, and nothing here refreshes the contents afterwards.
 */
#include "modulewindow/AntDispDlg.h"

#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "exportpcv/ExportNames.h"
#include "host/Rounding.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "plot/PcvChart.h"
#include "modulewindow/MainDlg.h"
#include "modulewindow/Resources.h"

namespace modulewindow {

namespace {

constexpr int kMaxPositions = 5;
// "ｱﾝﾃﾅ底面" (the antenna's bottom face) in CP932: four half-width katakana and two kanji.
constexpr char kBottomFace[] = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA";
// Four one-byte katakana and two two-byte kanji: 4 + 2 * 2 = 8. The terminator is left out, so a
// name that continues after these bytes still matches.
constexpr size_t kBottomFaceBytes = 8;
constexpr double kZeroBound = 1e-20;
constexpr char kStandardMark[] = "○";
constexpr char kDashes[] = "－－－";

template <size_t N>
std::string Text(const char (&field)[N]) {
  return platform::Cp932ToUtf8(model::FieldText(field));
}

// Both bounds are strict, and a NaN fails both comparisons, so it counts as not zero and is shown
// as a number.
bool NearZero(double v) { return v > -kZeroBound && v < kZeroBound; }

QWidget* ParentOf(CMainDlg* pMainDlg) {
  return pMainDlg != nullptr ? static_cast<QWidget*>(pMainDlg->Window()) : nullptr;
}

// A null widget or one that is not a QLineEdit is passed over, since qobject_cast gives nullptr
// for both.
void MakeReadOnly(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(true);
}

}  // namespace

int ShowsPositionValues(const model::AntennaRecord& record, int position) {
  // Leaves before positions is touched, so a later or out-of-range position number reads nothing
  // from the record.
  if (position != 0) return 1;
  if (std::memcmp(record.manufacturer, "Halvo", 5) == 0 ||
      std::memcmp(record.manufacturer, "Korva", 5) == 0)
    return 1;
  const model::MeasurePosition& p = record.positions[0];
  if (std::memcmp(p.name, kBottomFace, kBottomFaceBytes) != 0) return 1;
  const double radius = p.radius;
  const double height = p.height;
  const double slope = p.slope;
  // One correction outside the bound is enough to show all three: 0, 0 and 0.00001 give 1, while
  // 0, 0 and 0 give 0.
  return NearZero(radius) && NearZero(height) && NearZero(slope) ? 0 : 1;
}

// Measures first and prints second, so no fixed buffer can be overrun. The 7 is only a minimum
// width: 0.1 becomes "0.10000" and -12.5 becomes "-12.50000".
std::string FormatCorrection(double value) {
  // A stored value need not be a length at all (1e300 prints 307 characters).
  const int n = std::snprintf(nullptr, 0, "%7.5lf", value);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n), '\0');
  // The extra char is for the terminator, which lands on the string's own closing zero. Passing
  // size() alone would cut off the last digit.
  std::snprintf(text.data(), text.size() + 1, "%7.5lf", value);
  return text;
}

CAntDispDlg::CAntDispDlg(CMainDlg* pMainDlg)
    : CZfxDialog(kAntennaInfoDialog, ParentOf(pMainDlg), &ModuleResources()),
      m_pMainDlg(pMainDlg) {}

CAntDispDlg::~CAntDispDlg() = default;

void CAntDispDlg::DoDataExchange(host_qt::CDataExchange* pDX) {
  CZfxDialog::DoDataExchange(pDX);
  // The check keeps a list that is already attached from being attached again when the exchange
  // runs more than once.
  if (m_tableList.Widget() == nullptr) m_tableList.Attach(this, kAntennaTableList);
  if (m_positionList.Widget() == nullptr) m_positionList.Attach(this, kAntennaPositionList);
}

int CAntDispDlg::OnInitDialog() {
  CZfxDialog::OnInitDialog();
  SetUpColumns();
  Fill();
  AddPcvChart();
  return 1;
}

QChart* CAntDispDlg::PcvChart() const {
  return m_pChartView != nullptr ? m_pChartView->chart() : nullptr;
}

void CAntDispDlg::SetUpColumns() {
  using host_qt::kColumnCenter;
  using host_qt::kColumnLeft;
  using host_qt::kColumnRight;
  // The second argument is sample text that sets the column's width and is not displayed; the
  // third is the title.
  m_tableList.AddColumn(kColumnLeft, "==== US National Geodetic Survey ====", "ｷｬﾘﾌﾞﾚｰｼｮﾝ", "", 0);
  m_tableList.AddColumn(kColumnLeft, "==== t143200.pct ====", "ﾌｧｲﾙ名", "", 0);
  m_tableList.AddColumn(kColumnCenter, "==== 06/12/07 ====", "ﾊﾞｰｼﾞｮﾝ", "", 0);
  m_tableList.AddColumnEnd(1, 1);
  m_tableList.SetRowHeight(16);

  m_positionList.AddColumn(kColumnCenter, "== ○ ==", "標準", "", 0);
  m_positionList.AddColumn(kColumnLeft, "==== ｸﾞﾗｳﾝﾄﾞﾌﾟﾚｰﾝのﾉｯﾁ底部 ====", "測定位置", "", 0);
  m_positionList.AddColumn(kColumnRight, "== 99.99999 ==", "半径(m)",
                           "(公称ｱﾝﾃﾅ位相中心までの距離)への補正値", 1);
  m_positionList.AddColumn(kColumnRight, "== 99.99999 ==", "高さ(m)", "", 2);
  m_positionList.AddColumn(kColumnRight, "== 99.99999 ==", "ｽﾛｰﾌﾟ(m)", "", 3);
  m_positionList.AddColumnEnd(0, 2);
  m_positionList.SetColumnAlignment(0, kColumnCenter);
  m_positionList.SetRowHeight(16);
}

void CAntDispDlg::Fill() {
  const model::AntennaRecord& a = m_antenna;
  const std::pair<int, std::string> edits[] = {
      {kInfoRinexName, Text(a.rinexName)},   {kInfoDetailName, Text(a.detailName)},
      {kInfoProductName, Text(a.name)},      {kInfoManufacturer, Text(a.manufacturer)},
      {kInfoPartNumber, Text(a.partNumber)}, {kInfoCharCode, Text(a.charCode)}};
  for (const auto& [id, text] : edits) {
    SetDlgItemText(id, text);
    MakeReadOnly(GetDlgItem(id));
  }

  const std::string tables[4][3] = {
      {"Default Korvane", Text(a.defaultTable), Text(a.defaultTableVersion)},
      {"US National Geodetic Survey", Text(a.ngsTable), Text(a.ngsTableVersion)},
      {"Institute for Geodesy", Text(a.ifeTable), Text(a.ifeTableVersion)},
      {exportpcv::kPcvGroupName, Text(a.pcvTable), Text(a.pcvVersion)}};
  for (int row = 0; row < 4; ++row) {
    const int r = m_tableList.InsertItem(row, tables[row][0]);
    m_tableList.SetItemText(r, 1, tables[row][1]);
    m_tableList.SetItemText(r, 2, tables[row][2]);
  }

  // A stored record may count more positions than it holds; only the five it has are read.
  const int count = std::min<int>(a.positionCount, kMaxPositions);
  // Matched against p below: a number outside the rows shown leaves them all without a mark.
  const int standard = a.standardPosition;
  for (int p = 0; p < count; ++p) {
    const model::MeasurePosition& pos = a.positions[p];
    const int r = m_positionList.InsertItem(p, p == standard ? kStandardMark : "");
    m_positionList.SetItemText(r, 1, Text(pos.name));
    if (ShowsPositionValues(a, p) == 1) {
      // Only the standard position's height goes through CmpMaru; the other heights are formatted
      // as stored.
      const double height = p == standard ? host::CmpMaru(pos.height, 4, 0) : pos.height;
      m_positionList.SetItemText(r, 2, FormatCorrection(pos.radius));
      m_positionList.SetItemText(r, 3, FormatCorrection(height));
      m_positionList.SetItemText(r, 4, FormatCorrection(pos.slope));
    } else {
      for (int c = 2; c <= 4; ++c) m_positionList.SetItemText(r, c, kDashes);
    }
  }
}

void CAntDispDlg::AddPcvChart() {
  QWidget* frame = GetDlgItem(kInfoPcvGroup);
  if (frame == nullptr) return;
  // A null entry tells PlotDataOf that the antenna has no phase-characteristic entry.
  const plot::PcvPlotData data = plot::PlotDataOf(m_antenna, m_pcvEntry ? &*m_pcvEntry : nullptr);
  // The view takes ownership of the chart and the frame owns the view, so both go with the
  // dialog's window.
  auto* view = new QChartView(plot::MakePcvChart(data), frame);
  view->setObjectName(QString::number(kInfoPcvChart));
  view->setRenderHint(QPainter::Antialiasing);
  const QRect inner = frame->contentsRect();
  // Below the group's title, inside its frame.
  const int top = frame->fontMetrics().height() + 2;
  // Coordinates are relative to the frame. With a font height of 14 and a frame height of 200, top
  // is 16 and the view is 200 - 16 - 6 = 178 high.
  view->setGeometry(inner.left() + 4, top, inner.width() - 8, frame->height() - top - 6);
  view->show();
  m_pChartView = view;
}

}  // namespace modulewindow
