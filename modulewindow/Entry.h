// The module's entry: what the exported functions do (the exports themselves are in
// Exports.cpp, built into the module's library).
#pragma once

#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"

namespace modulewindow {

class CMainDlg;

// The host's antenna phase-characteristic command on its current document: refuses a document
// that is not a survey part document (saying so), lets the antenna-data installer confirm the
// data, pushes the module's help topic on the command's help manager and opens the main window
// modeless. While the window is open a second call brings it forward. 1 when the window is
// open afterwards, 0 otherwise.
int WindowEdit(host_qt::ZCmdData* pCmd);

// The module's open main window, nullptr when none is open.
CMainDlg* OpenMainDlg();
// Called by the window when it is destroyed: a later call of the entry opens a new one.
void ForgetMainDlg(const CMainDlg* dlg);

// The help topics: their number, and topic index copied into *out (returned).
int HelpTopicCount();
host::TZeltoHelpContext* HelpTopic(int index, host::TZeltoHelpContext* out);

}  // namespace modulewindow
