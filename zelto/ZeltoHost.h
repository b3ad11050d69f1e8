// The host program's frame: the survey frame with its document window, command pane, part pane
// and help manager, the command that loads the module and calls its entry, and the options for
// driving it without a user (answering message boxes, a screenshot, quitting when done).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"
#include "host_qt/HostFrame.h"

class QLabel;
class QMessageBox;

namespace host_qt {
class ScopedFileDialogResponder;
}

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
  int nSelectRow = -1;  // the list row selected before the menu command; -1 none
  // --show-details: the first message box (only OK, no question) with details opens with them
  // shown and stays up (--auto-answer answers the others); a screenshot waits for it, the quit
  // closes it.
  bool bShowDetails = false;
  // --choose-file FILE: every open-file dialog of the module is answered with FILE; empty: the
  // dialogs are shown.
  std::string strChooseFile;
};

class CZeltoHost : public QObject {
 public:
  explicit CZeltoHost(HostOptions options);
  ~CZeltoHost() override;

  void Show();
  // Loads the module (once; never unloaded) and calls WINDOWEDIT. Returns its result, -1
  // when the module or its entry could not be found, or when the module was built against
  // another framework version (said on stderr and in a box; such a module is not kept).
  int RunModuleCommand();
  // Prints the placement of the command windows and document windows on stdout.
  void ReportPlacement() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Says on stderr and in a box that the module at path cannot be loaded, and why.
  void ReportModuleError(const std::string& path, const std::string& why);
  void AfterOpen();
  // Runs AfterOpen once the window manager has framed the host's window (at once offscreen,
  // after at most two seconds otherwise).
  void OpenOncePlaced(int waitedMs);
  // Ends a dialog of the menu command first, then AfterModal.
  void Quit();
  // Closes the frame (the module's close sequence runs) and quits.
  void AfterModal();
  // Whether a modal dialog of the module is open but not yet shown (fetching what it shows).
  static bool IsDialogBeingSetUp();
  void TakeScreenshot();
  // With --show-details, waits until its box shows its details (at most ten seconds), then
  // takes the screenshot and quits.
  void ScreenshotOnceShown(int waitedMs);
  // Shows the details of box (its "show details" button clicked) and keeps it as the box that
  // stays up; false when box has none.
  bool HoldWithDetails(QMessageBox& box);
  // Clicks the header of column of the list in the module's window; false without one.
  bool ClickListColumn(int column);
  // Selects row of the first command window's list (its current row, too); false without one.
  bool SelectListRow(int row);

  HostOptions m_opt;
  bool m_bMenuCommandRunning = false;  // the --menu-command runs (its dialog may be open)
  std::unique_ptr<host_qt::CZApp> m_pApp;
  std::unique_ptr<host_qt::CZSvyFrameWnd> m_pFrame;
  host::TZeltoHelpManager m_help;
  host_qt::ZCmdData m_cmd;
  void* m_pModule = nullptr;
  QLabel* m_pHelpLabel = nullptr;
  std::unique_ptr<host_qt::ScopedFileDialogResponder> m_pFileResponder;  // --choose-file
  QPointer<QMessageBox> m_pDetailsBox;  // the box --show-details keeps up while it is open
  bool m_bDetailsHeld = false;          // a box has been kept up (once per run)
};

}  // namespace zelto
