// info_picture ROOT NAME OUT.png: opens the module's window in a host frame on the workspace
// ROOT, selects the row of antenna NAME, runs the antenna information command on it and saves
// a picture of the screen while the dialog is up (scripts/info-screenshot.sh runs it on a
// virtual display). Exit 1 when the row is not there or the picture could not be saved.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "host/HelpTopic.h"
#include "host/Workspace.h"
#include "host_qt/CmdData.h"
#include "host_qt/DialogTemplate.h"
#include "host_qt/HostFrame.h"
#include "host_qt/QtMessageBox.h"
#include "modulewindow/Entry.h"
#include "modulewindow/MainDlg.h"
#include "modulewindow/Resources.h"

namespace {

// The first row whose antenna name is name or begins with name and a blank (the radome
// follows); -1 when none.
int RowOf(modulewindow::CMainDlg& dlg, const std::string& name) {
  for (int r = 0; r < dlg.List().GetItemCount(); ++r) {
    const std::string text = dlg.List().GetItemText(r, 1);
    if (text.rfind(name, 0) == 0 && (text.size() == name.size() || text[name.size()] == ' '))
      return r;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: info_picture ROOT NAME OUT.png\n");
    return 2;
  }
  const std::string name = argv[2];
  const QString out = QString::fromLocal8Bit(argv[3]);
  QApplication app(argc, argv);
  host_qt::InstallJapaneseFontSubstitutes();
  host_qt::InstallJapaneseTranslations(&app);

  host::Workspace ws;
  ws.root = argv[1];
  host_qt::CZApp zapp(ws);
  host_qt::CZSvyFrameWnd frame("Zelto - " + ws.root);
  zapp.m_pMainWnd = &frame;
  frame.AddAutoPartPane(2001, "パート");
  frame.OpenDocumentWindow(std::make_unique<host_qt::CZSvyPartDocument>("測量パート 1"), true);
  frame.Widget()->resize(1280, 800);
  frame.Widget()->show();
  host::TZeltoHelpManager help;
  host_qt::ZCmdData cmd;
  cmd.m_pHelp = &help;
  cmd.m_nPaneId = 2001;
  if (modulewindow::WindowEdit(&cmd) != 1 || modulewindow::OpenMainDlg() == nullptr) {
    std::fprintf(stderr, "info_picture: the module's window did not open\n");
    return 1;
  }
  modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg();
  const int row = RowOf(*dlg, name);
  if (row < 0) {
    std::fprintf(stderr, "info_picture: no row for antenna %s\n", name.c_str());
    return 1;
  }
  dlg->List().SetItemSelected(row, true);

  bool bSaved = false;
  QTimer::singleShot(0, &app, [&] {
    // Runs while the command's dialog is up in its own loop: the picture, then its close box.
    QTimer::singleShot(1500, &app, [&] {
      QPixmap picture;
      if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0);
      bSaved = !picture.isNull() && picture.save(out, "PNG");
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    dlg->OnCommand(modulewindow::kCmdAntennaInfo);
    dlg->DestroyWindow();
    QCoreApplication::quit();
  });
  QApplication::exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::printf("picture %s: %s\n", bSaved ? "saved" : "NOT saved", argv[3]);
  return bSaved ? 0 : 1;
}
