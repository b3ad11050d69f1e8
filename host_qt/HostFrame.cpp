/*
 * Builds the host's window structure on Qt and lets any code in the process reach it. A CZApp
 * hangs an anchor object under the Qt application; ZltGetApp finds that anchor, and the other
 * global getters go on from it to the main frame, its active document window and that window's
 * view or document. The frame owns its document windows' objects, while Qt owns the widgets, which
 * are held through QPointer where they may vanish first. Closing the frame first asks the open
 * command windows to close and stops if one stays open.
 */
#include "host_qt/HostFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

#include "host_qt/CmdData.h"
#include "host_qt/ZfxDialog.h"

namespace host_qt {

namespace {

// The frame's window: closing it first closes the command windows, which may refuse.
class CFrameWindow : public QMainWindow {
 public:
  explicit CFrameWindow(CZFrameWnd* owner) : m_pOwner(owner) {}
  CZFrameWnd* m_pOwner;

 protected:
  // The owner is null once the frame object is being destroyed; then there is nobody to ask and
  // the window closes.
  void closeEvent(QCloseEvent* event) override {
    if (m_pOwner != nullptr && !m_pOwner->CloseCommandWindows()) {
      event->ignore();
      return;
    }
    QMainWindow::closeEvent(event);
  }
};

// The application object's mark among the Qt application's children: the one application
// object of the process is found by its type, not by a name or an untyped property.
class CAppAnchor : public QObject {
  Q_OBJECT

 public:
  // The parent must be the Qt application itself, because FindAppAnchor searches only its direct
  // children.
  CAppAnchor(CZApp* app, QObject* parent) : QObject(parent), app_(app) {}
  CZApp* App() const { return app_; }

 private:
  CZApp* app_;
};

// Null before a Qt application exists and when no CZApp has set its anchor.
CAppAnchor* FindAppAnchor() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr ? app->findChild<CAppAnchor*>(QString(), Qt::FindDirectChildrenOnly)
                        : nullptr;
}

}  // namespace

// The walk begins with this class, so a class counts as derived from itself. CZSvyPartDocument is
// followed by CZDocument and then CObject, whose null base ends the loop.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (base == nullptr) return false;
  // One framework library serves the host and every module: each class has one class object.
  for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

// Each class object points to that of its direct base. A wrong base here would make IsKindOf
// answer wrongly for the class and all that derive from it.
const CRuntimeClass CObject::kRuntimeClass = {"CObject", nullptr};
const CRuntimeClass CZDocument::kRuntimeClass = {"CZDocument", &CObject::kRuntimeClass};
const CRuntimeClass CZSvyPartDocument::kRuntimeClass = {"CZSvyPartDocument",
                                                        &CZDocument::kRuntimeClass};
const CRuntimeClass CZView::kRuntimeClass = {"CZView", &CObject::kRuntimeClass};
const CRuntimeClass CZMDIChildWnd::kRuntimeClass = {"CZMDIChildWnd", &CObject::kRuntimeClass};
const CRuntimeClass CZFrameWnd::kRuntimeClass = {"CZFrameWnd", &CObject::kRuntimeClass};
const CRuntimeClass CZSvyFrameWnd::kRuntimeClass = {"CZSvyFrameWnd", &CZFrameWnd::kRuntimeClass};
const CRuntimeClass CZApp::kRuntimeClass = {"CZApp", &CObject::kRuntimeClass};

CObject::~CObject() = default;
CZDocument::~CZDocument() = default;
CZSvyPartDocument::~CZSvyPartDocument() = default;
CZView::~CZView() = default;
CZSvyFrameWnd::~CZSvyFrameWnd() = default;

// GetRuntimeClass is virtual, so the test starts at the object's actual class even through a base
// pointer.
bool CObject::IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

CHostMessageEvent::~CHostMessageEvent() = default;

// The window handles the event before this returns, which is why the event can live on the stack.
void SendHostMessage(QWidget* window, unsigned msg) {
  if (window == nullptr) return;
  CHostMessageEvent event(msg);
  QCoreApplication::sendEvent(window, &event);
}

// Returns at once; the event is handled later by the event loop. Qt takes ownership of a posted
// event and deletes it, so it must come from the heap.
void PostHostMessage(QWidget* window, unsigned msg) {
  if (window == nullptr) return;
  QCoreApplication::postEvent(window, new CHostMessageEvent(msg));
}

QRect CZView::GetWindowRect() const {
  if (m_pWidget == nullptr) return {};
  return QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
}

CZMDIChildWnd::CZMDIChildWnd(QMdiSubWindow* sub, std::unique_ptr<CZDocument> doc,
                             QWidget* viewWidget)
    : m_pSub(sub), m_pDocument(std::move(doc)) {
  // The parameter doc has been moved from by now, so the view gets its pointer from the member.
  // The view is declared after the document and is therefore destroyed before it.
  m_pView = std::make_unique<CZView>(viewWidget, m_pDocument.get());
}

CZMDIChildWnd::~CZMDIChildWnd() = default;

bool CZMDIChildWnd::IsZoomed() const { return m_pSub != nullptr && m_pSub->isMaximized(); }

void CZMDIChildWnd::MDIMaximize() {
  if (m_pSub != nullptr) m_pSub->showMaximized();
}

void CZMDIChildWnd::MoveWindow(int left, int top, int width, int height) {
  if (m_pSub != nullptr) m_pSub->setGeometry(left, top, width, height);
}

QRect CZMDIChildWnd::GetWindowRect() const {
  return m_pSub != nullptr ? m_pSub->geometry() : QRect();
}

CZFrameWnd::CZFrameWnd(const std::string& title) {
  auto* wnd = new CFrameWindow(this);
  m_pWindow = wnd;
  wnd->setWindowTitle(QString::fromStdString(title));
  m_pMdi = new QMdiArea(wnd);
  wnd->setCentralWidget(m_pMdi);
  // Having the document area as context ends the connection with the area. When the signal carries
  // null, m_pActive keeps the last active window.
  QObject::connect(m_pMdi, &QMdiArea::subWindowActivated, m_pMdi, [this](QMdiSubWindow* sub) {
    if (sub == nullptr) return;  // the frame itself lost the focus
    for (const auto& child : m_children)
      if (child->Widget() == sub) m_pActive = child.get();
  });
}

CZFrameWnd::~CZFrameWnd() {
  if (m_pWindow != nullptr) {
    // Cleared first, so that a close event during destruction cannot call back into this
    // half-destroyed frame.
    static_cast<CFrameWindow*>(m_pWindow.data())->m_pOwner = nullptr;
    // Deleting in the destructor's body means m_children still exists while the widgets go; the
    // children's QPointers then turn null.
    delete m_pWindow.data();
  }
}

// The document must not be null: its title is read before ownership moves to the new child.
CZMDIChildWnd* CZFrameWnd::OpenDocumentWindow(std::unique_ptr<CZDocument> doc, bool bMaximized) {
  auto* view = new QLabel(QString::fromStdString(doc->m_strTitle));
  view->setAlignment(Qt::AlignCenter);
  view->setAutoFillBackground(true);
  view->setStyleSheet("background: white");
  const QString title = QString::fromStdString(doc->m_strTitle);
  QMdiSubWindow* sub = m_pMdi->addSubWindow(view);
  sub->setWindowTitle(title);
  // Registered before the window is shown, since showing may emit subWindowActivated, whose
  // handler searches m_children for the window.
  m_children.push_back(std::make_unique<CZMDIChildWnd>(sub, std::move(doc), view));
  CZMDIChildWnd* child = m_children.back().get();
  // Set directly so that the new window counts as active even if no activation signal arrives.
  m_pActive = child;
  if (bMaximized)
    sub->showMaximized();
  else
    sub->show();
  m_pMdi->setActiveSubWindow(sub);
  return child;
}

// The area's current window is asked first; m_pActive answers when the area has none or it is not
// one of ours.
CZMDIChildWnd* CZFrameWnd::MDIGetActive() const {
  if (m_pMdi != nullptr) {
    QMdiSubWindow* sub = m_pMdi->currentSubWindow();
    for (const auto& child : m_children)
      if (sub != nullptr && child->Widget() == sub) return child.get();
  }
  return m_pActive;
}

CZMDIChildWnd* CZFrameWnd::GetFirstMDIChildWnd() const {
  return m_children.empty() ? nullptr : m_children.front().get();
}

// Returns null after the last window and also for a child not in the list. Writing the bound as i
// + 1 avoids the wrap-around that size() - 1 would have on an empty list.
CZMDIChildWnd* CZFrameWnd::GetNextMDIChildWnd(const CZMDIChildWnd* child) const {
  for (size_t i = 0; i + 1 < m_children.size(); ++i)
    if (m_children[i].get() == child) return m_children[i + 1].get();
  return nullptr;
}

void CZFrameWnd::MDIRestore(CZMDIChildWnd* child) {
  if (child != nullptr && child->Widget() != nullptr) child->Widget()->showNormal();
}

CZView* CZFrameWnd::GetActiveView() const {
  CZMDIChildWnd* child = MDIGetActive();
  return child != nullptr ? child->GetActiveView() : nullptr;
}

CZDocument* CZFrameWnd::GetActiveDocument() const {
  CZMDIChildWnd* child = MDIGetActive();
  return child != nullptr ? child->GetActiveDocument() : nullptr;
}

std::vector<QWidget*> CZFrameWnd::CommandWindows() const {
  std::vector<QWidget*> windows;
  if (m_pWindow == nullptr) return windows;
  for (QWidget* w : m_pWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const CZfxDialog* dlg = CZfxDialog::FromWidget(w);
    // The cast gives null for a null dlg, so dlg->Window() is reached only for a real command
    // dialog. Comparing its window with w drops widgets that merely belong to such a dialog.
    if (dynamic_cast<const CZPrgDlg*>(dlg) != nullptr && dlg->Window() == w && !w->isHidden())
      windows.push_back(w);
  }
  return windows;
}

bool CZFrameWnd::CloseCommandWindows() {
  for (QWidget* w : CommandWindows()) {
    const QPointer<QWidget> guard(w);
    // Sent rather than posted, so each window has dealt with the request before the recount below
    // decides the result.
    SendHostMessage(w, kMsgCloseCmdWindow);
  }
  return CommandWindows().empty();
}

CZSvyFrameWnd::CZSvyFrameWnd(const std::string& title) : CZFrameWnd(title) {
  m_pCommandPane = new QDockWidget(QStringLiteral("コマンド"), Widget());
  m_pCommandPane->setObjectName("commandPane");
  // Without these features the user cannot close, move or float the pane.
  m_pCommandPane->setFeatures(QDockWidget::NoDockWidgetFeatures);
  auto* commands = new QLabel(QStringLiteral("コマンド"), m_pCommandPane);
  commands->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  commands->setMinimumWidth(120);
  m_pCommandPane->setWidget(commands);
  Widget()->addDockWidget(Qt::LeftDockWidgetArea, m_pCommandPane);
}

int CZSvyFrameWnd::GetModeCmdPain() const {
  // isHidden tells the pane's own state; isVisible would also be false while the frame itself is
  // not on the screen.
  return m_pCommandPane != nullptr && !m_pCommandPane->isHidden() ? 1 : 0;
}

void CZSvyFrameWnd::SetCommandPaneShown(bool bShown) {
  if (m_pCommandPane != nullptr) m_pCommandPane->setVisible(bShown);
}

void CZSvyFrameWnd::AddAutoPartPane(int id, const std::string& title) {
  for (const auto& [n, pane] : m_panes)
    if (n == id) return;
  auto* pane = new QDockWidget(QString::fromStdString(title), Widget());
  // The number makes the object name unique within the frame: id 3 gives autoPartPane3.
  pane->setObjectName(QStringLiteral("autoPartPane%1").arg(id));
  pane->setFeatures(QDockWidget::NoDockWidgetFeatures);
  pane->setWidget(new QLabel(QString::fromStdString(title), pane));
  Widget()->addDockWidget(Qt::LeftDockWidgetArea, pane);
  // A pane added to a frame already on the screen is shown by itself.
  if (Widget()->isVisible()) pane->show();
  // Only pointers are kept; the panes belong to the frame's window as their Qt parent.
  m_panes.emplace_back(id, pane);
}

void CZSvyFrameWnd::ShowAutoPartPane(int id) {
  for (const auto& [n, pane] : m_panes)
    if (n == id) pane->show();
}

void CZSvyFrameWnd::HideAutoPartPane(int id) {
  for (const auto& [n, pane] : m_panes)
    if (n == id) pane->hide();
}

bool CZSvyFrameWnd::IsAutoPartPaneShown(int id) const {
  for (const auto& [n, pane] : m_panes)
    if (n == id) return !pane->isHidden();
  return false;
}

CZApp::CZApp(host::Workspace ws) : m_ws(std::move(ws)) {
  // Without a Qt application no anchor is made, and ZltGetApp cannot find this object.
  if (QCoreApplication* app = QCoreApplication::instance()) m_pAnchor = new CAppAnchor(this, app);
}

// If the Qt application went first, it deleted the anchor as its child and the QPointer is null,
// so nothing is deleted twice.
CZApp::~CZApp() { delete m_pAnchor.data(); }

CZDocument* CZApp::GetCurrentDocument() const {
  return m_pMainWnd != nullptr ? m_pMainWnd->GetActiveDocument() : nullptr;
}

// Searched afresh on each call, so it returns null again as soon as the CZApp is destroyed.
CZApp* ZltGetApp() {
  const CAppAnchor* anchor = FindAppAnchor();
  return anchor != nullptr ? anchor->App() : nullptr;
}

// The argument is ignored. The result stays null until the host sets m_pMainWnd on its CZApp.
CZFrameWnd* ZltGetMainWnd(void*) {
  CZApp* app = ZltGetApp();
  return app != nullptr ? app->m_pMainWnd : nullptr;
}

CZView* ZltGetActiveView(void*) {
  CZFrameWnd* frame = ZltGetMainWnd();
  return frame != nullptr ? frame->GetActiveView() : nullptr;
}

CZDocument* ZltGetActiveDocument(void*) {
  CZFrameWnd* frame = ZltGetMainWnd();
  return frame != nullptr ? frame->GetActiveDocument() : nullptr;
}

}  // namespace host_qt

#include "HostFrame.moc"
