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
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/Workspace.h"
#include "host_qt/FrameworkVersion.h"
#include "host_qt/QtFileDialog.h"
#include "host_qt/QtMessageBox.h"
#include "host_qt/ZfxDialog.h"

namespace zelto {

namespace {

using WindowEditFn = int (*)(host_qt::ZCmdData*);
using VersionFn = int (*)();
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
  if (m_opt.bAutoAnswer || m_opt.bShowDetails) qApp->installEventFilter(this);
  if (!m_opt.strChooseFile.empty()) {
    m_pFileResponder = std::make_unique<host_qt::ScopedFileDialogResponder>(
        [file = m_opt.strChooseFile](QFileDialog&) -> std::optional<std::string> {
          std::printf("file dialog: %s chosen\n", file.c_str());
          std::fflush(stdout);
          return file;
        });
  }
}

CZeltoHost::~CZeltoHost() {
  if (m_opt.bAutoAnswer || m_opt.bShowDetails) qApp->removeEventFilter(this);
  // The module is never unloaded: its windows' code may still be referred to while Qt ends.
}

void CZeltoHost::Show() {
  m_pFrame->Widget()->show();
  if (m_opt.bOpenModule) QTimer::singleShot(0, this, [this] { OpenOncePlaced(0); });
}

void CZeltoHost::OpenOncePlaced(int waitedMs) {
  // The module docks beside the view where it stands: under a window manager the frame is
  // first placed and decorated, as it is when a user opens the module from the menu.
  constexpr int kStepMs = 50;
  constexpr int kMostMs = 2000;
  QMainWindow* wnd = m_pFrame->Widget();
  const bool bPlaced = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                       wnd->frameGeometry() != wnd->geometry() || waitedMs >= kMostMs;
  if (!bPlaced) {
    QTimer::singleShot(kStepMs, this, [this, waitedMs] { OpenOncePlaced(waitedMs + kStepMs); });
    return;
  }
  // What the window manager does to the frame after decorating it (the move) comes next.
  QTimer::singleShot(waitedMs > 0 ? 200 : 0, this, [this] { AfterOpen(); });
}

int CZeltoHost::RunModuleCommand() {
  if (m_pModule == nullptr) {
    const std::string path =
        m_opt.strModulePath.empty() ? DefaultModulePath() : m_opt.strModulePath;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      ReportModuleError(path, ::dlerror());
      return -1;
    }
    // Before anything of the module runs: one built against another framework would meet
    // classes that are not the ones it knows.
    auto version =
        reinterpret_cast<VersionFn>(::dlsym(module, host_qt::kModuleFrameworkVersionSymbol));
    const int claimed = version != nullptr ? version() : 0;
    if (const platform::Result<> fits =
            host_qt::CheckModuleFramework(version != nullptr ? &claimed : nullptr);
        !fits) {
      ::dlclose(module);
      ReportModuleError(path, fits.message());
      return -1;
    }
    m_pModule = module;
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

void CZeltoHost::ReportModuleError(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "zelto: cannot load the module %s: %s\n", path.c_str(), why.c_str());
  host_qt::QtMessageBox("Zelto", m_pFrame->Widget())
      .Show("モジュールを読み込めません。\n" + path + "\n" + why, host::MB_OK | host::MB_ICONSTOP);
}

void CZeltoHost::ReportPlacement() const {
  for (QWidget* w : m_pFrame->CommandWindows()) {
    // The window's rectangle, its frame included, as the module places it.
    const QRect r = w->frameGeometry();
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
  if (m_opt.nSelectRow >= 0) {
    const bool bSelected = SelectListRow(m_opt.nSelectRow);
    std::printf("row %d selected: %s\n", m_opt.nSelectRow, bSelected ? "yes" : "no list or row");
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
  if (!m_opt.strScreenshot.empty()) {
    // Time for the window system to draw the windows; only the picture depends on it.
    QTimer::singleShot(1500, this, [this] { ScreenshotOnceShown(0); });
  } else if (m_opt.bQuit) {
    QTimer::singleShot(0, this, [this] { Quit(); });
  }
}

void CZeltoHost::ScreenshotOnceShown(int waitedMs) {
  constexpr int kStepMs = 100;
  constexpr int kMostMs = 10000;
  // Time for the window system to draw the box grown by its details.
  constexpr int kDrawMs = 500;
  auto shootAndQuit = [this] {
    TakeScreenshot();
    Quit();
  };
  if (!m_opt.bShowDetails) {
    shootAndQuit();
    return;
  }
  if (!m_bDetailsHeld && waitedMs < kMostMs) {
    QTimer::singleShot(kStepMs, this,
                       [this, waitedMs] { ScreenshotOnceShown(waitedMs + kStepMs); });
    return;
  }
  if (!m_bDetailsHeld) {
    std::printf("no message box with details was shown\n");
    std::fflush(stdout);
  }
  QTimer::singleShot(kDrawMs, this, shootAndQuit);
}

bool CZeltoHost::HoldWithDetails(QMessageBox& box) {
  // The box's own "show details" button is the one of its buttons with the action role.
  for (QPushButton* b : box.findChildren<QPushButton*>()) {
    if (box.buttonRole(b) == QMessageBox::ActionRole) {
      b->click();
      break;
    }
  }
  const QTextEdit* area = box.findChild<QTextEdit*>();
  const bool bShown = area != nullptr && area->isVisible();
  std::printf("message box details %s: %s\n", bShown ? "shown" : "NOT shown",
              OneLine(box.detailedText()).c_str());
  std::fflush(stdout);
  m_bDetailsHeld = true;
  return bShown;
}

void CZeltoHost::Quit() {
  // A dialog still open ends as Escape ends it; the quit follows once its loop has returned.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (host_qt::CZfxDialog* d = host_qt::CZfxDialog::FromWidget(modal)) {
      // A window kept modal while the module's work runs (the export) cannot be ended: the
      // quit waits for the work's end, as a user must.
      if (!d->IsRunModal()) {
        QTimer::singleShot(50, this, [this] { Quit(); });
        return;
      }
      d->EndDialog(host_qt::kIdCancel);
      QTimer::singleShot(0, this, [this] { AfterModal(); });
      return;
    }
    // The box kept up with its details is closed as Escape closes it; the command that showed
    // it goes on, and the quit is asked again once it has.
    if (modal == m_pDetailsBox) {
      if (m_bDetailsHeld) {
        std::printf("message box closed: %s\n", OneLine(m_pDetailsBox->text()).c_str());
        std::fflush(stdout);
        if (QAbstractButton* escape = m_pDetailsBox->escapeButton())
          escape->click();
        else
          m_pDetailsBox->reject();
      }
      QTimer::singleShot(m_bDetailsHeld ? 0 : 50, this, [this] { Quit(); });
      return;
    }
  }
  // A command still setting its dialog up (fetching, say) is asked again a little later.
  if (m_bMenuCommandRunning || IsDialogBeingSetUp()) {
    QTimer::singleShot(50, this, [this] { Quit(); });
    return;
  }
  AfterModal();
}

bool CZeltoHost::IsDialogBeingSetUp() {
  // A modal dialog opened without waiting shows once what it fetches is there.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const host_qt::CZfxDialog* d = host_qt::CZfxDialog::FromWidget(w);
    if (d != nullptr && d->Window() == w && d->IsOpening()) return true;
  }
  return false;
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
    // The list itself, not the narrow view that keeps its fixed column in sight.
    QTreeView* tree = nullptr;
    for (QTreeView* v : w->findChildren<QTreeView*>())
      if (tree == nullptr && v->model() != nullptr && v->objectName() != "frozenColumn") tree = v;
    if (tree == nullptr || column < 0 || column >= tree->model()->columnCount()) continue;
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

bool CZeltoHost::SelectListRow(int row) {
  for (QWidget* w : m_pFrame->CommandWindows()) {
    // The list itself, not the narrow view that keeps its fixed column in sight.
    QTreeView* tree = nullptr;
    for (QTreeView* v : w->findChildren<QTreeView*>())
      if (tree == nullptr && v->model() != nullptr && v->objectName() != "frozenColumn") tree = v;
    if (tree == nullptr || row < 0 || row >= tree->model()->rowCount()) continue;
    const QModelIndex at = tree->model()->index(row, 0);
    tree->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
      // A question is answered as before: left up, it would keep its command from going on.
      if (m_opt.bShowDetails && m_pDetailsBox == nullptr && !m_bDetailsHeld &&
          !box->detailedText().isEmpty() && box->standardButtons() == QMessageBox::Ok) {
        // Shown first, then grown by its details, and left up for the picture.
        m_pDetailsBox = box;
        QMetaObject::invokeMethod(
            box,
            [this, guard] {
              if (guard != nullptr) (void)HoldWithDetails(*guard);
            },
            Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
      }
      if (!m_opt.bAutoAnswer) return QObject::eventFilter(watched, event);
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
