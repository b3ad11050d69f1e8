#include "zelto/ZeltoHost.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/Workspace.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/ZfxDialog.h"

namespace zelto {

namespace {

using WindowEditFn = int (*)(host_qt::ZCmdData*);
using HelpNumFn = int (*)();
using HelpContextFn = host::TZeltoHelpContext* (*)(int, host::TZeltoHelpContext*);

std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  const std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// The module the host loads unless --module names one: AntCorrCfg.so beside the program, as
// the build puts it, else where the installation puts it (ZELTO_INSTALLED_MODULE_DIR, relative
// to the program's folder unless absolute).
std::string DefaultModulePath() {
  const std::string beside = ProgramFolder() + "/AntCorrCfg.so";
  struct stat st {};
  if (::stat(beside.c_str(), &st) == 0) return beside;
  const std::string installed = ZELTO_INSTALLED_MODULE_DIR;
  const std::filesystem::path folder(
      installed.starts_with('/') ? installed : ProgramFolder() + "/" + installed);
  return (folder / "AntCorrCfg.so").lexically_normal().string();
}

std::string OneLine(const QString& text) {
  QString t = text;
  t.replace('\n', QStringLiteral(" / "));
  return t.toStdString();
}

}  // namespace

CZeltoHost::CZeltoHost(HostOptions options) : m_opt(std::move(options)) {
  host::Workspace ws;
  ws.root = host::ResolveWorkspaceRoot(m_opt.strRoot);
  m_pApp = std::make_unique<host_qt::CZApp>(ws);
  m_pFrame = std::make_unique<host_qt::CZSvyFrameWnd>("Zelto - " + ws.root);
  m_pApp->m_pMainWnd = m_pFrame.get();
  m_pFrame->AddAutoPartPane(kPartPaneId, "パート");
  m_cmd.m_pHelp = &m_help;
  m_cmd.m_nPaneId = kPartPaneId;

  QMainWindow* wnd = m_pFrame->Widget();
  QMenu* file = wnd->menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(QStringLiteral("終了(&X)"), wnd, [wnd] { wnd->close(); });
  QMenu* cmd = wnd->menuBar()->addMenu(QStringLiteral("コマンド(&C)"));
  cmd->addAction(QStringLiteral("アンテナ位相特性データ設定(&A)"), this,
                 [this] { RunModuleCommand(); });
  m_pHelpLabel = new QLabel(wnd);
  wnd->statusBar()->addWidget(m_pHelpLabel);
  m_pFrame->OpenDocumentWindow(std::make_unique<host_qt::CZSvyPartDocument>("測量パート 1"), true);
  wnd->resize(1100, 720);
  if (m_opt.bAutoAnswer) qApp->installEventFilter(this);
}

CZeltoHost::~CZeltoHost() {
  if (m_opt.bAutoAnswer) qApp->removeEventFilter(this);
  // The module is never unloaded: its windows' code may still be referred to while Qt ends.
}

void CZeltoHost::Show() {
  m_pFrame->Widget()->show();
  if (m_opt.bOpenModule) QTimer::singleShot(0, this, [this] { AfterOpen(); });
}

int CZeltoHost::RunModuleCommand() {
  if (m_pModule == nullptr) {
    const std::string path =
        m_opt.strModulePath.empty() ? DefaultModulePath() : m_opt.strModulePath;
    m_pModule = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_pModule == nullptr) {
      const std::string why = ::dlerror();
      std::fprintf(stderr, "zelto: cannot load the module %s: %s\n", path.c_str(), why.c_str());
      host_qt::QtMessageBox("Zelto", m_pFrame->Widget())
          .Show("モジュールを読み込めません。\n" + path + "\n" + why,
                host::MB_OK | host::MB_ICONSTOP);
      return -1;
    }
    std::printf("module loaded: %s\n", path.c_str());
    auto num = reinterpret_cast<HelpNumFn>(::dlsym(m_pModule, "___ZELTOHELP_NUM"));
    auto context = reinterpret_cast<HelpContextFn>(::dlsym(m_pModule, "___ZELTOHELP_CONTEXT"));
    if (num != nullptr && context != nullptr) {
      for (int i = 0; i < num(); ++i) {
        host::TZeltoHelpContext topic;
        context(i, &topic);
        std::printf("help topic %d: kind %d, %s, number %d, %s\n", i, topic.kind,
                    topic.fileName.c_str(), topic.number, topic.title.c_str());
      }
    }
  }
  auto entry = reinterpret_cast<WindowEditFn>(::dlsym(m_pModule, "WINDOWEDIT"));
  if (entry == nullptr) {
    std::fprintf(stderr, "zelto: the module has no WINDOWEDIT\n");
    return -1;
  }
  const int result = entry(&m_cmd);
  std::printf("WINDOWEDIT: %d\n", result);
  if (const host::TZeltoHelpContext* topic = m_help.Current())
    m_pHelpLabel->setText(QString::fromStdString("ヘルプ: " + topic->title));
  std::fflush(stdout);
  return result;
}

void CZeltoHost::ReportPlacement() const {
  for (QWidget* w : m_pFrame->CommandWindows()) {
    const QRect r = w->geometry();
    std::printf("command window: %d,%d %dx%d\n", r.x(), r.y(), r.width(), r.height());
  }
  if (host_qt::CZView* view = m_pFrame->GetActiveView()) {
    const QRect r = view->GetWindowRect();
    std::printf("view: %d,%d %dx%d\n", r.x(), r.y(), r.width(), r.height());
  }
  for (host_qt::CZMDIChildWnd* c = m_pFrame->GetFirstMDIChildWnd(); c != nullptr;
       c = m_pFrame->GetNextMDIChildWnd(c)) {
    const QRect r = c->GetWindowRect();
    std::printf("document window: %d,%d %dx%d%s\n", r.x(), r.y(), r.width(), r.height(),
                c->IsZoomed() ? " maximized" : "");
  }
  std::printf("part pane %d: %s\n", kPartPaneId,
              m_pFrame->IsAutoPartPaneShown(kPartPaneId) ? "shown" : "hidden");
  std::fflush(stdout);
}

void CZeltoHost::AfterOpen() {
  RunModuleCommand();
  ReportPlacement();
  for (const int column : m_opt.clickColumns) {
    const bool bClicked = ClickListColumn(column);
    std::printf("column %d clicked: %s\n", column, bClicked ? "yes" : "no list or column");
    std::fflush(stdout);
  }
  if (m_opt.nMenuCommand != 0) {
    // Queued: a modal dialog the command opens runs its own loop, in which the timers below
    // still fire.
    QTimer::singleShot(0, this, [this] {
      for (QWidget* w : m_pFrame->CommandWindows()) {
        host_qt::CZfxDialog* d = host_qt::CZfxDialog::FromWidget(w);
        if (QAction* a = d != nullptr ? d->FindMenuCommand(m_opt.nMenuCommand) : nullptr) {
          m_bMenuCommandRunning = true;
          a->trigger();
          m_bMenuCommandRunning = false;
          std::printf("menu command %d: done\n", m_opt.nMenuCommand);
          std::fflush(stdout);
          return;
        }
      }
      std::printf("menu command %d: not found\n", m_opt.nMenuCommand);
      std::fflush(stdout);
    });
  }
  auto quit = [this] { Quit(); };
  if (!m_opt.strScreenshot.empty()) {
    // Time for the window system to draw the windows; only the picture depends on it.
    QTimer::singleShot(1500, this, [this, quit] {
      TakeScreenshot();
      quit();
    });
  } else if (m_opt.bQuit) {
    QTimer::singleShot(0, this, quit);
  }
}

void CZeltoHost::Quit() {
  // A dialog still open ends as Escape ends it; the quit follows once its loop has returned.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (host_qt::CZfxDialog* d = host_qt::CZfxDialog::FromWidget(modal)) {
      d->EndDialog(host_qt::kIdCancel);
      QTimer::singleShot(0, this, [this] { AfterModal(); });
      return;
    }
  }
  // A command still setting its dialog up (fetching, say) is asked again a little later.
  if (m_bMenuCommandRunning) {
    QTimer::singleShot(50, this, [this] { Quit(); });
    return;
  }
  AfterModal();
}

void CZeltoHost::AfterModal() {
  QMainWindow* wnd = m_pFrame->Widget();
  wnd->close();
  if (wnd->isVisible()) {
    std::printf("quit refused: a command window stayed open\n");
    std::fflush(stdout);
    QCoreApplication::exit(3);
    return;
  }
  // The module's window object goes once its own events are over; what it gives back to the
  // frame (the maximized document window, the part pane) is seen after that.
  QCoreApplication::sendPostedEvents(nullptr, 0);
  ReportPlacement();
  QCoreApplication::quit();
}

bool CZeltoHost::ClickListColumn(int column) {
  for (QWidget* w : m_pFrame->CommandWindows()) {
    auto* tree = w->findChild<QTreeWidget*>();
    if (tree == nullptr || column < 0 || column >= tree->columnCount()) continue;
    // Scrolled into view first, then a press and release on the header's section, as a
    // user's click arrives.
    QHeaderView* header = tree->header();
    const int width = header->viewport()->width();
    const int size = std::min(header->sectionSize(column), width);
    const int left = header->sectionViewportPosition(column);
    if (left < 0 || left + size > width)
      tree->horizontalScrollBar()->setValue(header->sectionPosition(column) + size - width);
    const QPointF at(header->sectionViewportPosition(column) + size / 2, header->height() / 2);
    const QPointF global = header->viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, global, Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(header->viewport(), &event);
    }
    return true;
  }
  return false;
}

void CZeltoHost::TakeScreenshot() {
  QPixmap picture;
  if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0);
  if (picture.isNull()) picture = m_pFrame->Widget()->grab();
  const bool bSaved = picture.save(QString::fromStdString(m_opt.strScreenshot), "PNG");
  std::printf("screenshot %s: %s\n", bSaved ? "saved" : "NOT saved", m_opt.strScreenshot.c_str());
  std::fflush(stdout);
}

bool CZeltoHost::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      std::printf("message box: %s\n", OneLine(box->text()).c_str());
      std::fflush(stdout);
      const QPointer<QMessageBox> guard(box);
      QMetaObject::invokeMethod(
          box,
          [guard] {
            if (guard == nullptr) return;
            QAbstractButton* yes = guard->button(QMessageBox::Yes);
            QAbstractButton* ok = guard->button(QMessageBox::Ok);
            QAbstractButton* pick = yes != nullptr ? yes : ok;
            if (pick == nullptr) pick = guard->defaultButton();
            if (pick != nullptr) pick->click();
          },
          Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelto
