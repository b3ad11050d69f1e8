#include "host_qt/ZfxDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "host_qt/CmdData.h"
#include "host_qt/SizControl.h"

namespace host_qt {

// The Qt window of a dialog. It hands the user's closing gestures (close box, Escape, Enter)
// to its dialog as commands and tells it of size changes; once its dialog is gone it only
// waits to be deleted.
class CDialogWindow : public QDialog {
  Q_OBJECT

 public:
  CDialogWindow(CZfxDialog* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner) {}
  CZfxDialog* m_pOwner;
  // Leaves QDialog::exec with result (accept and reject are the dialog's commands instead).
  void EndExec(int result) { QDialog::done(result); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The dialog decides (OnCancel); the window is hidden or destroyed only by it.
    event->ignore();
    if (m_pOwner != nullptr) m_pOwner->OnCommand(kIdCancel);
  }
  void reject() override {
    if (m_pOwner != nullptr) m_pOwner->OnCommand(kIdCancel);
  }
  void accept() override {
    if (m_pOwner != nullptr) m_pOwner->OnCommand(kIdOk);
  }

  bool event(QEvent* event) override {
    if (event->type() == kHostMessageEvent) {
      if (m_pOwner != nullptr)
        m_pOwner->OnHostMessage(static_cast<CHostMessageEvent*>(event)->Message());
      return true;
    }
    return QDialog::event(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    if (m_pOwner != nullptr) m_pOwner->ClientResized();
  }
};

namespace {

ScopedModalHook* g_pModalHook = nullptr;  // the newest hook; the platform's modal state is global

// The colour number holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0,
// green 128, blue 255.
QColor FromColorRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// The previous hook is kept in m_pOuter and put back by the destructor, so hooks must end in the
// reverse order of their creation.
ScopedModalHook::ScopedModalHook(std::function<void(CZfxDialog&)> hook)
    : m_hook(std::move(hook)), m_pOuter(g_pModalHook) {
  g_pModalHook = this;
}

ScopedModalHook::~ScopedModalHook() { g_pModalHook = m_pOuter; }

// Moves one text between a control and a variable; DoDataExchange overrides call it for both
// directions of UpdateData. Reading from a number that has no control empties value, because
// GetDlgItemText then returns an empty string.
void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  if (pDX == nullptr || pDX->m_pDlg == nullptr) return;
  if (pDX->m_bSaveAndValidate)
    value = pDX->m_pDlg->GetDlgItemText(id);
  else
    pDX->m_pDlg->SetDlgItemText(id, value);
}

// resources is used again for menus by BuildWindow and TrackPopupMenu, so it must stay valid after
// construction. With nullptr, or a number it does not know, there is no template: Create then
// returns 0 and DoModal -1.
CZfxDialog::CZfxDialog(int templateId, QWidget* parent, const CResources* resources)
    : m_nTemplateId(templateId),
      m_pParent(parent),
      m_pResources(resources),
      m_pTemplate(resources != nullptr ? resources->FindDialog(templateId) : nullptr) {
  CreateSizeChange();
}

CZfxDialog::~CZfxDialog() {
  if (m_pWnd != nullptr) {
    // Virtual handlers of the derived class are gone: close without OnDestroy.
    for (auto& [id, timer] : m_timers)
      if (timer != nullptr) timer->stop();
    m_pWnd->m_pOwner = nullptr;
    m_pWnd->hide();
    m_pWnd->deleteLater();
  }
}

void CZfxDialog::CreateSizeChange() { m_pSiz = std::make_unique<iSizControl>(); }
// Gives up child layout and remembered placement for this dialog; ClientResized and DestroyWindow
// test for the missing control.
void CZfxDialog::ResetSizControl() { m_pSiz.reset(); }

QDialog* CZfxDialog::Window() const { return m_pWnd.data(); }
QWidget* CZfxDialog::ClientArea() const { return m_pWnd != nullptr ? m_pClient : nullptr; }

CZfxDialog* CZfxDialog::FromWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  const auto* wnd = qobject_cast<const CDialogWindow*>(widget->window());
  return wnd != nullptr ? wnd->m_pOwner : nullptr;
}

namespace {

// Menus are top-level popups of their own: their handlers find the dialog through its window.
void BuildMenu(QMenu* menu, const std::vector<MenuItemTemplate>& items, CDialogWindow* wnd,
               std::map<int, QPointer<QAction>>* commands);

// The number is stored twice: in the action's data, where UpdateMenuCommands reads it, and as the
// key in commands, where a repeated number leaves the last action findable. The guard covers an
// action triggered after its window was deleted.
QAction* AddCommand(QWidget* into, const MenuItemTemplate& item, CDialogWindow* wnd,
                    std::map<int, QPointer<QAction>>* commands) {
  auto* action = new QAction(QString::fromStdString(item.m_strText), into);
  const int id = item.m_nId;
  action->setData(id);
  const QPointer<CDialogWindow> guard(wnd);
  QObject::connect(action, &QAction::triggered, action, [guard, id] {
    if (guard != nullptr && guard->m_pOwner != nullptr) guard->m_pOwner->OnCommand(id);
  });
  (*commands)[id] = action;
  return action;
}

// The enabling step runs when a popup is about to open.
void ConnectUpdate(QMenu* menu, CDialogWindow* wnd) {
  const QPointer<CDialogWindow> guard(wnd);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [guard, menu] {
    if (guard != nullptr && guard->m_pOwner != nullptr) guard->m_pOwner->UpdateMenuCommands(menu);
  });
}

// Works through nested popups by recursion. An item with children becomes a submenu whatever its
// number is; a childless item with number 0 becomes a separator. Each submenu gets its own
// enabling step, but the caller must see to the menu it passes in.
void BuildMenu(QMenu* menu, const std::vector<MenuItemTemplate>& items, CDialogWindow* wnd,
               std::map<int, QPointer<QAction>>* commands) {
  for (const MenuItemTemplate& item : items) {
    if (!item.m_items.empty()) {
      QMenu* sub = menu->addMenu(QString::fromStdString(item.m_strText));
      BuildMenu(sub, item.m_items, wnd, commands);
      ConnectUpdate(sub, wnd);
    } else if (item.m_nId == 0) {
      menu->addSeparator();
    } else {
      menu->addAction(AddCommand(menu, item, wnd, commands));
    }
  }
}

}  // namespace

bool CZfxDialog::BuildWindow() {
  if (m_pTemplate == nullptr || m_pWnd != nullptr) return false;
  m_nResult = 0;
  m_bEnded = false;
  m_controls.clear();
  m_commands.clear();
  m_timers.clear();
  auto* wnd = new CDialogWindow(this, m_pParent.data());
  m_pWnd = wnd;
  wnd->setWindowTitle(QString::fromStdString(m_pTemplate->m_strCaption));
  const QFont font = TemplateFont(*m_pTemplate);
  wnd->setFont(font);
  m_base = BaseUnitsOf(font);

  m_pMenuBar = nullptr;
  if (m_pTemplate->m_nMenuId != 0 && m_pResources != nullptr) {
    if (const MenuTemplate* menu = m_pResources->FindMenu(m_pTemplate->m_nMenuId)) {
      m_pMenuBar = new QMenuBar(wnd);
      m_pMenuBar->setNativeMenuBar(false);
      for (const MenuItemTemplate& item : menu->m_items) {
        if (!item.m_items.empty()) {
          QMenu* sub = m_pMenuBar->addMenu(QString::fromStdString(item.m_strText));
          BuildMenu(sub, item.m_items, wnd, &m_commands);
          ConnectUpdate(sub, wnd);
        } else if (item.m_nId != 0) {
          m_pMenuBar->addAction(AddCommand(m_pMenuBar, item, wnd, &m_commands));
        }
      }
    }
  }

  m_pClient = new QWidget(wnd);
  for (const ControlTemplate& c : m_pTemplate->m_controls) {
    QWidget* w = nullptr;
    const QString text = QString::fromStdString(c.m_strText);
    switch (c.m_kind) {
      case ControlKind::kStatic: {
        auto* label = new QLabel(text, m_pClient);
        Qt::Alignment align = Qt::AlignTop;
        if (c.m_dwStyle & kAlignCenter)
          align |= Qt::AlignHCenter;
        else if (c.m_dwStyle & kAlignRight)
          align |= Qt::AlignRight;
        else
          align |= Qt::AlignLeft;
        label->setAlignment(align);
        if (c.m_dwStyle & kBorder) label->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = label;
        break;
      }
      case ControlKind::kButton: {
        auto* button = new QPushButton(text, m_pClient);
        button->setAutoDefault(false);
        if (c.m_nId == kIdOk) button->setDefault(true);
        const int id = c.m_nId;
        QObject::connect(button, &QPushButton::clicked, button, [button, id] {
          if (CZfxDialog* d = CZfxDialog::FromWidget(button)) d->OnCommand(id);
        });
        w = button;
        break;
      }
      case ControlKind::kEdit:
        w = new QLineEdit(text, m_pClient);
        break;
      case ControlKind::kList: {
        auto* tree = new QTreeWidget(m_pClient);
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setUniformRowHeights(true);
        tree->setColumnCount(0);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->header()->setStretchLastSection(false);
        w = tree;
        break;
      }
      case ControlKind::kListView: {
        auto* view = new QTreeView(m_pClient);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setUniformRowHeights(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->header()->setStretchLastSection(false);
        w = view;
        break;
      }
      case ControlKind::kProgress: {
        auto* bar = new QProgressBar(m_pClient);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        w = bar;
        break;
      }
      case ControlKind::kGroup:
        w = new QGroupBox(text, m_pClient);
        break;
    }
    w->setObjectName(QString::number(c.m_nId));
    w->setGeometry(DialogUnitsToPixels(c.m_rect, m_base));
    m_controls[c.m_nId] = w;
  }
  const QRect size =
      DialogUnitsToPixels(QRect(0, 0, m_pTemplate->m_nWidth, m_pTemplate->m_nHeight), m_base);
  const int menuHeight = m_pMenuBar != nullptr ? m_pMenuBar->sizeHint().height() : 0;
  m_pClient->setGeometry(0, menuHeight, size.width(), size.height());
  if (m_pMenuBar != nullptr) m_pMenuBar->setGeometry(0, 0, size.width(), menuHeight);
  wnd->resize(size.width(), size.height() + menuHeight);
  if (!m_pTemplate->m_bResizable) wnd->setFixedSize(wnd->size());
  wnd->setSizeGripEnabled(m_pTemplate->m_bResizable);
  return true;
}

// Undoes the sum made in BuildWindow: the client gets the window's height less the menu's, never
// below 0. The size control moves its children before OnSize runs, so an override sees the new
// layout and can still adjust it.
void CZfxDialog::ClientResized() {
  if (m_pWnd == nullptr || m_pClient == nullptr) return;
  const int menuHeight = m_pMenuBar != nullptr ? m_pMenuBar->sizeHint().height() : 0;
  const QSize size(m_pWnd->width(), std::max(0, m_pWnd->height() - menuHeight));
  if (m_pMenuBar != nullptr) m_pMenuBar->setGeometry(0, 0, size.width(), menuHeight);
  m_pClient->setGeometry(0, menuHeight, size.width(), size.height());
  if (m_pSiz != nullptr) m_pSiz->ParentResized(size);
  OnSize(size.width(), size.height());
}

int CZfxDialog::Create(int /*parentUnused*/, int visible) {
  if (!BuildWindow()) return 0;
  m_pWnd->setModal(false);
  OnInitDialog();
  // OnInitDialog may have ended the dialog or destroyed its window, so both are tested again. The
  // return value is 1 even then.
  if (visible != 0 && !m_bEnded && m_pWnd != nullptr) m_pWnd->show();
  return 1;
}

int CZfxDialog::DoModal() {
  if (!BuildWindow()) return -1;
  m_pWnd->setWindowModality(Qt::ApplicationModal);
  OnInitDialog();
  // A dialog that ended itself in its initialisation is never shown.
  if (!m_bEnded && m_pWnd != nullptr) {
    m_pWnd->show();
    if (g_pModalHook != nullptr) {
      // The hook may open further modal dialogs; each is served by the same hook.
      ScopedModalHook* hook = g_pModalHook;
      hook->m_hook(*this);
      if (!m_bEnded) EndDialog(kIdCancel);
    } else if (!m_bEnded) {
      // Qt's own modal execution; EndDialog ends it (done), a close gesture asks OnCancel.
      m_bInExec = true;
      m_pWnd->exec();
      m_bInExec = false;
    }
  }
  const int result = m_nResult;
  DestroyWindow();
  return result;
}

int CZfxDialog::OpenModal(std::function<void(int)> ended) {
  if (!BuildWindow()) return 0;
  m_pWnd->setWindowModality(Qt::ApplicationModal);
  m_fnEnded = std::move(ended);
  m_pEndedContext = std::make_unique<QObject>();
  m_bShowHeld = false;
  OnInitDialog();
  if (m_bEnded) {
    FinishOpened();
  } else if (!m_bShowHeld) {
    ShowOpened();
  }
  return 1;
}

bool CZfxDialog::IsOpening() const { return m_bShowHeld && !m_bEnded && m_pWnd != nullptr; }

void CZfxDialog::ShowHeld() {
  if (!m_bShowHeld) return;
  m_bShowHeld = false;
  if (!m_bEnded) ShowOpened();
}

void CZfxDialog::ShowOpened() {
  if (m_pWnd == nullptr) return;
  m_pWnd->show();
  if (g_pModalHook == nullptr) return;
  // The dialog stays while the hook drives it: its end is carried out once the hook returns.
  ScopedModalHook* hook = g_pModalHook;
  m_bInHook = true;
  hook->m_hook(*this);
  m_bInHook = false;
  if (!m_bEnded)
    EndDialog(kIdCancel);
  else
    FinishOpened();
}

void CZfxDialog::FinishOpened() {
  if (m_bInHook || !m_fnEnded) return;
  DestroyWindow();
  // The owner may destroy this dialog in ended: it runs after the handler that ended it.
  QTimer::singleShot(0, m_pEndedContext.get(),
                     [ended = std::move(m_fnEnded), result = m_nResult] { ended(result); });
  m_fnEnded = nullptr;
}

int CZfxDialog::DestroyWindow() {
  if (m_pWnd == nullptr) return 0;
  if (m_pSiz != nullptr) m_pSiz->Remember();
  OnDestroy();
  for (auto& [id, timer] : m_timers)
    if (timer != nullptr) timer->stop();
  m_timers.clear();
  if (m_bInExec) m_pWnd->EndExec(m_nResult);
  CDialogWindow* wnd = m_pWnd.data();
  m_pWnd = nullptr;
  m_pClient = nullptr;
  m_pMenuBar = nullptr;
  m_controls.clear();
  m_commands.clear();
  if (wnd != nullptr) {
    wnd->m_pOwner = nullptr;
    wnd->hide();
    // This may run inside a handler of one of the window's own controls.
    wnd->deleteLater();
  }
  return 1;
}

void CZfxDialog::EndDialog(int result) {
  m_nResult = result;
  m_bEnded = true;
  if (m_pEndedContext != nullptr) {  // opened by OpenModal
    FinishOpened();
    return;
  }
  if (m_pWnd == nullptr) return;
  if (m_bInExec)
    m_pWnd->EndExec(result);
  else if (!m_pWnd->isModal() && m_pWnd->windowModality() == Qt::NonModal)
    m_pWnd->hide();
}

QWidget* CZfxDialog::GetDlgItem(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second.data();
}

void CZfxDialog::SetDlgItemText(int id, const std::string& text) {
  QWidget* w = GetDlgItem(id);
  const QString t = QString::fromStdString(text);
  if (auto* label = qobject_cast<QLabel*>(w))
    label->setText(t);
  else if (auto* button = qobject_cast<QPushButton*>(w))
    button->setText(t);
  else if (auto* edit = qobject_cast<QLineEdit*>(w))
    edit->setText(t);
  else if (auto* group = qobject_cast<QGroupBox*>(w))
    group->setTitle(t);
}

std::string CZfxDialog::GetDlgItemText(int id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title().toStdString();
  return {};
}

void CZfxDialog::EnableDlgItem(int id, bool bEnable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(bEnable);
}

bool CZfxDialog::IsDlgItemEnabled(int id) const {
  QWidget* w = GetDlgItem(id);
  return w != nullptr && w->isEnabled();
}

void CZfxDialog::ShowDlgItem(int id, bool bShow) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(bShow);
}

bool CZfxDialog::IsDlgItemShown(int id) const {
  QWidget* w = GetDlgItem(id);
  return w != nullptr && m_pWnd != nullptr && w->isVisibleTo(m_pWnd.data());
}

void CZfxDialog::SetDlgItemColors(int id, unsigned textColor, unsigned backColor) {
  QWidget* w = GetDlgItem(id);
  if (w == nullptr) return;
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, FromColorRef(textColor));
  pal.setColor(QPalette::Text, FromColorRef(textColor));
  pal.setColor(QPalette::Window, FromColorRef(backColor));
  pal.setColor(QPalette::Base, FromColorRef(backColor));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

void CZfxDialog::SetProgressRange(int id, int lower, int upper) {
  if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id))) bar->setRange(lower, upper);
}

void CZfxDialog::SetProgressStep(int id, int step) {
  if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id))) bar->setProperty("step", step);
}

void CZfxDialog::SetProgressPos(int id, int position) {
  if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id))) bar->setValue(position);
}

int CZfxDialog::GetProgressPos(int id) const {
  auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(id));
  return bar != nullptr ? bar->value() : 0;
}

void CZfxDialog::SetCloseBoxEnabled(bool bEnabled) {
  if (m_pWnd == nullptr) return;
  const bool visible = m_pWnd->isVisible();
  m_pWnd->setWindowFlag(Qt::WindowCloseButtonHint, bEnabled);
  // Changing the flags hides a shown window.
  if (visible) m_pWnd->show();
}

void CZfxDialog::SetWindowText(const std::string& text) {
  if (m_pWnd != nullptr) m_pWnd->setWindowTitle(QString::fromStdString(text));
}

std::string CZfxDialog::GetWindowText() const {
  return m_pWnd != nullptr ? m_pWnd->windowTitle().toStdString() : std::string();
}

void CZfxDialog::ShowWindow(int command) {
  if (m_pWnd != nullptr) m_pWnd->setVisible(command != SW_HIDE);
}

bool CZfxDialog::IsWindowVisible() const { return m_pWnd != nullptr && m_pWnd->isVisible(); }

namespace {

// What a window's frame adds around its client area. A window not framed yet (hidden, or
// before the window manager has decorated it) is taken to get what the host's window got
// from the same window manager.
QMargins FrameMargins(const QWidget& w) {
  const QWidget* framed = &w;
  if (w.frameGeometry() == w.geometry() && w.parentWidget() != nullptr)
    framed = w.parentWidget()->window();
  const QRect frame = framed->frameGeometry();
  const QRect client = framed->geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                  frame.right() - client.right(), frame.bottom() - client.bottom());
}

}  // namespace

void CZfxDialog::MoveWindow(int left, int top, int width, int height) {
  if (m_pWnd == nullptr) return;
  if (!m_pWnd->isWindow()) {
    m_pWnd->setGeometry(left, top, width, height);
    return;
  }
  // A window's rectangle is its frame's, title bar included, as the window system's call
  // takes it: the client area gets what the frame leaves.
  const QMargins m = FrameMargins(*m_pWnd);
  m_pWnd->resize(std::max(0, width - m.left() - m.right()),
                 std::max(0, height - m.top() - m.bottom()));
  // A window the window manager has not framed yet gets its frame at this position.
  m_pWnd->move(left, top);
}

QRect CZfxDialog::GetWindowRect() const {
  if (m_pWnd == nullptr) return QRect();
  if (!m_pWnd->isWindow()) return m_pWnd->geometry();
  const QRect client = m_pWnd->geometry();
  const QMargins m = FrameMargins(*m_pWnd);
  const QPoint at = m_pWnd->frameGeometry() == client
                        ? m_pWnd->pos()  // not framed yet: the frame's place to be
                        : m_pWnd->frameGeometry().topLeft();
  return QRect(at, client.size().grownBy(m));
}

void CZfxDialog::CenterWindow() {
  if (m_pWnd == nullptr) return;
  QRect area;
  if (QWidget* p = m_pWnd->parentWidget())
    area = p->window()->geometry();
  else if (QScreen* s = m_pWnd->screen())
    area = s->availableGeometry();
  QRect r = m_pWnd->geometry();
  r.moveTopLeft(QPoint(area.left() + (area.width() - r.width()) / 2,
                       area.top() + (area.height() - r.height()) / 2));
  m_pWnd->setGeometry(r);
}

void CZfxDialog::MoveWin() { CenterWindow(); }

bool CZfxDialog::UpdateData(bool bSaveAndValidate) {
  CDataExchange dx{this, bSaveAndValidate};
  DoDataExchange(&dx);
  return true;
}

unsigned CZfxDialog::SetTimer(unsigned id, unsigned ms) {
  if (m_pWnd == nullptr) return 0;
  QPointer<QTimer>& slot = m_timers[id];
  if (slot == nullptr) {
    auto* timer = new QTimer(m_pWnd.data());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, id] {
      if (CZfxDialog* d = CZfxDialog::FromWidget(qobject_cast<QWidget*>(timer->parent())))
        d->OnTimer(id);
    });
    slot = timer;
  }
  slot->start(static_cast<int>(ms));
  return id;
}

bool CZfxDialog::KillTimer(unsigned id) {
  const auto it = m_timers.find(id);
  if (it == m_timers.end()) return false;
  if (it->second != nullptr) {
    it->second->stop();
    it->second->deleteLater();
  }
  m_timers.erase(it);
  return true;
}

QMenuBar* CZfxDialog::GetMenuBar() const { return m_pWnd != nullptr ? m_pMenuBar : nullptr; }

QAction* CZfxDialog::FindMenuCommand(int id) const {
  const auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : it->second.data();
}

void CZfxDialog::UpdateMenuCommands(QMenu* menu) {
  if (menu == nullptr) return;
  for (QAction* action : menu->actions()) {
    // Popups and separators carry no command number.
    if (action->menu() != nullptr || action->isSeparator() || action->data().toInt() == 0) continue;
    // Made anew for each action, so one command's answer does not carry over to the next.
    CCmdUI ui;
    ui.m_nID = action->data().toInt();
    OnUpdateCommand(&ui);
    action->setEnabled(ui.m_bEnabled);
  }
}

// Opens the popup under the top-level item subIndex of the menu, at pt in screen coordinates. It
// returns as soon as the popup is open; the chosen command arrives later through OnCommand. False
// means no window, no such menu, or an item without children.
bool CZfxDialog::TrackPopupMenu(int menuId, int subIndex, const QPoint& pt) {
  if (m_pWnd == nullptr || m_pResources == nullptr) return false;
  const MenuTemplate* t = m_pResources->FindMenu(menuId);
  if (t == nullptr || subIndex < 0 || subIndex >= static_cast<int>(t->m_items.size()) ||
      t->m_items[static_cast<size_t>(subIndex)].m_items.empty())
    return false;
  auto* popup = new QMenu(m_pWnd.data());
  popup->setAttribute(Qt::WA_DeleteOnClose);
  std::map<int, QPointer<QAction>> popupCommands;  // the menu bar keeps its own
  BuildMenu(popup, t->m_items[static_cast<size_t>(subIndex)].m_items, m_pWnd.data(),
            &popupCommands);
  // BuildMenu connects the enabling step for submenus only, so the popup's own items are brought
  // up to date here.
  UpdateMenuCommands(popup);
  popup->popup(pt);
  return true;
}

// Fills the controls from the variables. An override that replaces this without calling it must do
// its own UpdateData(false). Create and DoModal do not look at the return value.
int CZfxDialog::OnInitDialog() {
  UpdateData(false);
  return 1;
}

void CZfxDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

// The controls are read back before the dialog ends, so the caller of DoModal finds the variables
// filled in.
void CZfxDialog::OnOK() {
  UpdateData(true);
  EndDialog(kIdOk);
}

void CZfxDialog::OnCancel() { EndDialog(kIdCancel); }
void CZfxDialog::OnTimer(unsigned /*id*/) {}
void CZfxDialog::OnDestroy() {}

// Handles just OK and Cancel; false for other numbers tells an override that the command is still
// open.
bool CZfxDialog::OnCommand(int id) {
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

void CZfxDialog::OnUpdateCommand(CCmdUI* /*pCmdUI*/) {}
void CZfxDialog::OnListNotify(int /*controlId*/, const ListNotify& /*notify*/) {}

bool CZfxDialog::OnHostMessage(unsigned /*msg*/) { return false; }
void CZfxDialog::OnSize(int /*width*/, int /*height*/) {}

CZPrgDlg::CZPrgDlg(ZCmdData* pCmd, int templateId, QWidget* parent, const CResources* resources,
                   unsigned style)
    : CZfxDialog(templateId, parent, resources), m_pCmd(pCmd), m_dwStyle(style) {}

// Enter and an OK button do nothing here, so they cannot end the dialog while its work goes on.
void CZPrgDlg::OnOK() {}

// Destroys the window instead of only hiding it, as EndDialog would for a modeless dialog. No
// result is recorded.
void CZPrgDlg::OnCancel() { DestroyWindow(); }

}  // namespace host_qt

#include "ZfxDialog.moc"
