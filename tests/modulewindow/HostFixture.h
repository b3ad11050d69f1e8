// A host for the module's window in the test process: a workspace with the office software's
// folders and a store, the application object, the survey frame with its part pane and a
// maximized survey part document window, and the command data with its help manager.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"
#include "host_qt/HostFrame.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/SizControl.h"
#include "modulewindow/Entry.h"
#include "modulewindow/MainDlg.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace modulewindowtest {

inline constexpr int kPane = 2001;

// Runs what is pending: posted events (the deferred deletion of a closed window among them).
inline void Flush() {
  QCoreApplication::sendPostedEvents(nullptr, 0);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, 0);
}

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.AddVendor();
    ws.HostSettings(true, "");
  }

  // A store with one imported antenna linked to the worked example's entry (not exported).
  void SeedImported() {
    const model::AntennaRecord a = testsupport::MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
    ws.Open({a, testsupport::MakeAntenna(20001, "XYZ-9", "XYZ-9")},
            {testsupport::LinkOf(a, "ABC-100")}, {testsupport::WorkedEntry()});
  }
  // A store with antennas and no links.
  void SeedPlain() { ws.Open({testsupport::MakeAntenna(20001, "XYZ-9", "XYZ-9")}, {}, {}); }

  // The host's application and frame; doc is the document of its one document window.
  void OpenHost(std::unique_ptr<host_qt::CZDocument> doc = nullptr, bool bMaximized = true) {
    if (doc == nullptr) doc = std::make_unique<host_qt::CZSvyPartDocument>("測量パート 1");
    app = std::make_unique<host_qt::CZApp>(ws.state.ws);
    frame = std::make_unique<host_qt::CZSvyFrameWnd>("Zelto");
    app->m_pMainWnd = frame.get();
    frame->AddAutoPartPane(kPane, "パート");
    child = frame->OpenDocumentWindow(std::move(doc), bMaximized);
    frame->Widget()->resize(1000, 700);
    frame->Widget()->show();
    Flush();
    cmd.m_pHelp = &help;
    cmd.m_nPaneId = kPane;
  }

  // Resizes the frame until the active view is width pixels wide.
  void SetViewWidth(int width) {
    for (int i = 0; i < 6; ++i) {
      const int now = frame->GetActiveView()->GetWindowRect().width();
      if (now == width) return;
      QMainWindow* w = frame->Widget();
      w->resize(w->width() + width - now, w->height());
      Flush();
    }
    ASSERT_EQ(frame->GetActiveView()->GetWindowRect().width(), width);
  }

  void TearDown() override {
    if (modulewindow::CMainDlg* dlg = modulewindow::OpenMainDlg()) dlg->DestroyWindow();
    Flush();
    frame.reset();
    app.reset();
    host_qt::SetPlacementWorkspace(nullptr);
    Flush();
  }

  testsupport::Workspace ws;
  std::unique_ptr<host_qt::CZApp> app;
  std::unique_ptr<host_qt::CZSvyFrameWnd> frame;
  host_qt::CZMDIChildWnd* child = nullptr;
  host::TZeltoHelpManager help;
  host_qt::ZCmdData cmd;
};

}  // namespace modulewindowtest
