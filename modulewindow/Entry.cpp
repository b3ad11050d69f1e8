/*
 * Carries out the host's command to open the antenna window and hands out the module's help
 * topics. WindowEdit first looks for a window already open, then checks the document and the
 * antenna data, and only then creates the dialog. g_pOpen remembers that dialog between calls
 * until ForgetMainDlg clears it.
 */
#include "modulewindow/Entry.h"

#include <QDialog>
#include <QMainWindow>
#include <QTreeWidget>

#include "host/AntennaInstall.h"
#include "host_qt/HostFrame.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/SizControl.h"
#include "modulewindow/MainDlg.h"

namespace modulewindow {

namespace {

constexpr char kMsgWrongDocument[] = "有効なﾄﾞｷｭﾒﾝﾄではありません。";

CMainDlg* g_pOpen = nullptr;  // the module's one command window; the host's windows are global

}  // namespace

// A remembered dialog counts as open only while it still has a window; otherwise the caller gets
// nullptr and WindowEdit goes on to create another.
CMainDlg* OpenMainDlg() { return g_pOpen != nullptr && g_pOpen->Window() ? g_pOpen : nullptr; }

void ForgetMainDlg(const CMainDlg* dlg) {
  // The comparison keeps the destruction of some other dialog, such as one whose Create failed,
  // from clearing the open one.
  if (g_pOpen == dlg) g_pOpen = nullptr;
}

int WindowEdit(host_qt::ZCmdData* pCmd) {
  if (CMainDlg* open = OpenMainDlg()) {
    open->Window()->show();
    open->Window()->raise();
    open->Window()->activateWindow();
    return 1;
  }
  host_qt::CZApp* app = host_qt::ZltGetApp();
  host_qt::CZFrameWnd* frame = host_qt::ZltGetMainWnd();
  QWidget* parent = frame != nullptr ? frame->Widget() : nullptr;
  host_qt::CZDocument* doc = app != nullptr ? app->GetCurrentDocument() : nullptr;
  // A null app gives a null doc, so passing this test also establishes that app is not null for
  // the Workspace calls below.
  if (doc == nullptr || !doc->IsKindOf(RUNTIME_CLASS(host_qt::CZSvyPartDocument))) {
    host_qt::QtMessageBox("", parent).Show(kMsgWrongDocument, host::MB_OK);
    return 0;
  }
  if (const platform::Result<> installed = host::GnssAntennaInstall(app->Workspace()); !installed) {
    host_qt::QtMessageBox("", parent).Show(installed.message(), host::MB_OK | host::MB_ICONSTOP);
    return 0;
  }

  if (pCmd != nullptr && pCmd->m_pHelp != nullptr) {
    host::TZeltoHelpContext topic;
    HelpTopic(0, &topic);
    pCmd->m_pHelp->Push(topic);
  }
  // This copy of the framework keeps the placements in the host's workspace too.
  host_qt::SetPlacementWorkspace(&app->Workspace());
  auto* dlg = new CMainDlg(pCmd, parent, app->Workspace());
  // Until Create succeeds the dialog belongs to this function, which deletes it on failure;
  // auto-delete and g_pOpen are set only afterwards.
  if (dlg->Create(0, 1) == 0) {
    delete dlg;
    return 0;
  }
  dlg->SetAutoDelete(true);
  g_pOpen = dlg;
  return 1;
}

int HelpTopicCount() { return static_cast<int>(host::ModuleHelpTopics().size()); }

host::TZeltoHelpContext* HelpTopic(int index, host::TZeltoHelpContext* out) {
  // A bad index leaves *out as it was; with 3 topics, 0 to 2 are copied.
  if (out == nullptr || index < 0 || index >= HelpTopicCount()) return out;
  *out = host::ModuleHelpTopics()[static_cast<size_t>(index)];
  return out;
}

}  // namespace modulewindow
