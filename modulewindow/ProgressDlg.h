// The progress window CLPrgDispDlg: a message line, a percentage line and a bar, shown while a
// longer operation runs on the user-interface thread. At every tenth percent it lets the
// pending events of the thread run once, user input excepted, so that the windows keep being
// drawn; the main window holds back the commands and the close that arrive meanwhile.
#pragma once

#include <string>

#include "host/Progress.h"
#include "host_qt/ZfxDialog.h"

namespace modulewindow {

class CLPrgDispDlg : public host_qt::CZfxDialog, public host::IProgress {
 public:
  explicit CLPrgDispDlg(QWidget* parent);

  // Remembers the caption and creates the window modeless (not shown: the owner shows it).
  int CreateModeless(const std::string& title);
  // The waiting form: shown, only the middle line "しばらくお待ちください。" seen.
  void ShowWaitingForm();

  // host::IProgress: the owner shows and hides the window around the operation.
  void Show() override { ShowWindow(host_qt::SW_SHOW); }
  void Hide() override { ShowWindow(host_qt::SW_HIDE); }
  // Starts a phase: the message line, an empty percentage and the bar's range 1..total (the
  // position is not reset).
  void BeginPhase(int total, const std::string& message) override;
  // Moves the bar and shows the percentage as "%3ld %%" (" 33 %"); the caller keeps total at
  // least 1. At a multiple of ten percent the pending events run once.
  void SetPos(int position) override;
  // The same with a new upper limit.
  void SetPosOf(int position, int total);
  // Redraws the message line of the current phase (a repaint); nothing before the first phase.
  void Repaint();

  int OnInitDialog() override;
  void DoDataExchange(host_qt::CDataExchange* pDX) override;
  // The close box and Escape do nothing: the operation decides when the window goes.
  void OnCancel() override {}
  void OnOK() override {}

  const std::string& PercentText() const { return m_strPercent; }
  const std::string& MessageText() const { return m_strMessage; }
  int Total() const { return m_nTotal; }

 private:
  std::string m_strPercent;
  std::string m_strMessage;
  std::string m_strTitle;
  std::string m_strCurrent;  // the message of the last BeginPhase
  bool m_bHasCurrent = false;
  int m_nTotal = 0;
};

}  // namespace modulewindow
