#include "modulewindow/ProgressDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "host_qt/UiThread.h"
#include "modulewindow/Resources.h"

namespace modulewindow {

CLPrgDispDlg::CLPrgDispDlg(QWidget* parent)
    : CZfxDialog(kProgressDialog, parent, &ModuleResources()) {
  ResetSizControl();
}

int CLPrgDispDlg::CreateModeless(const std::string& title) {
  m_strTitle = title;
  // The template has no visible style: the window is shown only by its owner.
  return Create(0, 0);
}

int CLPrgDispDlg::OnInitDialog() {
  CZfxDialog::OnInitDialog();
  // Centred in the work area of the screen, unchanged in size.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    const QRect own = GetWindowRect();
    MoveWindow(work.left() + (work.width() - own.width()) / 2,
               work.top() + (work.height() - own.height()) / 2, own.width(), own.height());
  }
  SetWindowText(m_strTitle);
  SetProgressStep(kProgressBar, 1);
  m_strCurrent.clear();
  m_bHasCurrent = false;
  SetCloseBoxEnabled(false);
  return 1;
}

void CLPrgDispDlg::DoDataExchange(host_qt::CDataExchange* pDX) {
  CZfxDialog::DoDataExchange(pDX);
  host_qt::DDX_Text(pDX, kProgressMessage, m_strMessage);
  host_qt::DDX_Text(pDX, kProgressPercent, m_strPercent);
}

void CLPrgDispDlg::ShowWaitingForm() {
  ShowWindow(host_qt::SW_SHOW);
  ShowDlgItem(kProgressMessage, false);
  ShowDlgItem(kProgressBar, false);
  m_strPercent = "しばらくお待ちください。";
  UpdateData(false);
}

void CLPrgDispDlg::BeginPhase(int total, const std::string& message) {
  m_strCurrent = message;
  m_bHasCurrent = true;
  // A placeholder first, so that the same message as before is drawn again.
  m_strMessage = "AAAA";
  UpdateData(false);
  m_strMessage = message;
  m_strPercent.clear();
  UpdateData(false);
  m_nTotal = total;
  SetProgressRange(kProgressBar, 1, total);
}

void CLPrgDispDlg::SetPos(int position) {
  const int percent =
      m_nTotal != 0 ? static_cast<int>(static_cast<double>(position) / m_nTotal * 100.0) : 0;
  if (percent % 10 == 0) {
    // Events only: keys and clicks wait, and the main window holds back what arrives.
    host_qt::PumpMessages(host_qt::PumpMode::kExcludeUserInput);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%3ld %%", static_cast<long>(percent));
  m_strPercent = text;
  UpdateData(false);
  SetProgressPos(kProgressBar, position);
}

void CLPrgDispDlg::SetPosOf(int position, int total) {
  m_nTotal = total;
  SetProgressRange(kProgressBar, 1, total);
  SetPos(position);
}

void CLPrgDispDlg::Repaint() {
  if (!m_bHasCurrent) return;
  m_strMessage = "AAAA";
  UpdateData(false);
  m_strMessage = m_strCurrent;
  UpdateData(false);
}

}  // namespace modulewindow
