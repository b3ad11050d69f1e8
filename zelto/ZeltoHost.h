// The host program's frame: the survey frame with its document window, command pane, part pane
// and help manager, the command that loads the module and calls its entry, and the options for
// driving it without a user (answering message boxes, a screenshot, quitting when done).
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"
#include "host_qt/HostFrame.h"

class QLabel;

namespace zelto {

// The part pane that the module's window stands for while it is open.
inline constexpr int kPartPaneId = 2001;

struct HostOptions {
  std::string strRoot;        // --root; empty: the default workspace
  bool bOpenModule = false;   // --open-module: run the module's command at start
  bool bAutoAnswer = false;   // --auto-answer: click OK or Yes on every message box
  bool bQuit = false;         // --quit: close the frame once the module's window is open
  std::string strScreenshot;  // --screenshot FILE: the screen once the window is open, then quit
  std::string strModulePath;  // --module FILE; empty: AntCorrCfg.so beside the program, else
                              // the installed one
  // --menu-command ID: once the module's window is open, its menu command ID runs (a dialog
  // it opens is in the screenshot, and ends as Escape ends it before the quit); 0: none.
  int nMenuCommand = 0;
  // --click-column N, repeatable: once the module's window is open, its list's column header N
  // is clicked with the mouse, in the order given (before the menu command).
  std::vector<int> clickColumns;
};

class CZeltoHost : public QObject {
 public:
  explicit CZeltoHost(HostOptions options);
  ~CZeltoHost() override;

  void Show();
  // Loads the module (once; never unloaded) and calls WINDOWEDIT. Returns its result, -1
  // when the module or its entry could not be found (said on stderr and in a box).
  int RunModuleCommand();
  // Prints the placement of the command windows and document windows on stdout.
  void ReportPlacement() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AfterOpen();
  // Ends a dialog of the menu command first, then AfterModal.
  void Quit();
  // Closes the frame (the module's close sequence runs) and quits.
  void AfterModal();
  void TakeScreenshot();
  // Clicks the header of column of the list in the module's window; false without one.
  bool ClickListColumn(int column);

  HostOptions m_opt;
  bool m_bMenuCommandRunning = false;  // the --menu-command runs (its dialog may be open)
  std::unique_ptr<host_qt::CZApp> m_pApp;
  std::unique_ptr<host_qt::CZSvyFrameWnd> m_pFrame;
  host::TZeltoHelpManager m_help;
  host_qt::ZCmdData m_cmd;
  void* m_pModule = nullptr;
  QLabel* m_pHelpLabel = nullptr;
};

}  // namespace zelto
