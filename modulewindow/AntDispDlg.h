// The antenna information dialog: one antenna's names, its four phase-correction tables, its
// measurement positions with their corrections, and the picture of its phase-centre variation.
// Read-only: it shows its own copy of the record (and of its entry), so nothing done in it
// reaches the tables.
#pragma once

#include <QPointer>
#include <optional>
#include <string>

#include "host_qt/GpsListCtrl.h"
#include "host_qt/ZfxDialog.h"
#include "model/Records.h"

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace modulewindow {

class CMainDlg;

// Whether the three numbers of measurement position `position` of record are shown (1) or
// replaced by dashes (0): dashes only for the first position of an antenna not of the two
// vendors whose name begins with the antenna's bottom face and whose three corrections are
// zero (strictly within ±1e-20). Reads nothing beyond the record's five positions.
int ShowsPositionValues(const model::AntennaRecord& record, int position);

// A correction as the position list shows it ("%7.5lf"), whatever the stored value.
std::string FormatCorrection(double value);

class CAntDispDlg : public host_qt::CZfxDialog {
 public:
  // pMainDlg is the main window and the dialog's parent; nullptr gives a top-level dialog.
  explicit CAntDispDlg(CMainDlg* pMainDlg);
  ~CAntDispDlg() override;

  void DoDataExchange(host_qt::CDataExchange* pDX) override;
  int OnInitDialog() override;

  CMainDlg* MainDlg() const { return m_pMainDlg; }
  host_qt::CGpsListCtrl& TableList() { return m_tableList; }
  host_qt::CGpsListCtrl& PositionList() { return m_positionList; }
  // The phase-centre picture while the window exists, else nullptr.
  QChart* PcvChart() const;

  // Filled by the opener before the dialog runs: the antenna shown, and a copy of its
  // phase-characteristic entry when it has one.
  model::AntennaRecord m_antenna{};
  std::optional<model::JsimPcvRecord> m_pcvEntry;

 private:
  void SetUpColumns();
  void Fill();
  void AddPcvChart();

  CMainDlg* m_pMainDlg;
  host_qt::CGpsListCtrl m_tableList;
  host_qt::CGpsListCtrl m_positionList;
  QPointer<QChartView> m_pChartView;
};

}  // namespace modulewindow
