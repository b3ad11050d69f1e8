/*
 * Shifts and stretches registered child widgets as a dialog's client area changes size, and reads
 * and writes the dialog's placement in the workspace. SetParent takes the base client size and the
 * kept placement, SetChild then adds children with their base rectangles, and ParentResized works
 * out new rectangles from those bases. Without a workspace set through SetPlacementWorkspace no
 * placement is read or written.
 */
#include "host_qt/SizControl.h"

#include <QDialog>
#include <QWidget>
#include <algorithm>
#include <string>

#include "host_qt/ZfxDialog.h"

namespace host_qt {

namespace {

// The one workspace of the running host, as the platform's settings store is one per process.
const host::Workspace* g_pPlacementWorkspace = nullptr;

}  // namespace

void SetPlacementWorkspace(const host::Workspace* ws) { g_pPlacementWorkspace = ws; }
const host::Workspace* PlacementWorkspace() { return g_pPlacementWorkspace; }

// Negative limits count as 0, no limit. May be called before SetParent, which applies the stored
// limits to the window again.
void iSizControl::SetHVMax(int maxWidth, int maxHeight) {
  m_nMaxW = std::max(0, maxWidth);
  m_nMaxH = std::max(0, maxHeight);
  if (m_pParent != nullptr && m_pParent->Window() != nullptr) {
    QDialog* w = m_pParent->Window();
    w->setMaximumSize(m_nMaxW > 0 ? m_nMaxW : QWIDGETSIZE_MAX,
                      m_nMaxH > 0 ? m_nMaxH : QWIDGETSIZE_MAX);
  }
}

void iSizControl::SetParent(CZfxDialog* dialog) {
  m_pParent = dialog;
  // Children are dropped with the old parent, so SetChild calls have to come after SetParent.
  m_children.clear();
  m_bHasDefault = false;
  m_default = {};
  if (dialog == nullptr) return;
  if (QWidget* client = dialog->ClientArea(); client != nullptr) m_baseClient = client->size();
  if (const host::Workspace* ws = PlacementWorkspace(); ws != nullptr) {
    const std::optional<host::WindowPlacement> kept =
        host::ReadWindowPlacement(*ws, dialog->TemplateId());
    m_bHasDefault = kept.has_value();
    if (kept) m_default = *kept;
  }
  SetHVMax(m_nMaxW, m_nMaxH);
}

void iSizControl::SetChild(QWidget* child, int flags, int horiz, int vert) {
  if (child == nullptr) return;
  m_children.push_back({child, child->geometry(), flags, horiz != 0, vert != 0});
}

bool iSizControl::IsHorizFree() const {
  const DialogTemplate* t = m_pParent != nullptr ? m_pParent->Template() : nullptr;
  return t != nullptr && t->m_bResizable && m_nMaxW == 0;
}

bool iSizControl::IsVertiFree() const {
  const DialogTemplate* t = m_pParent != nullptr ? m_pParent->Template() : nullptr;
  return t != nullptr && t->m_bResizable && m_nMaxH == 0;
}

int iSizControl::GetLimitW() const {
  if (m_nMaxW > 0) return m_nMaxW;
  return m_pParent != nullptr && m_pParent->Window() != nullptr ? m_pParent->Window()->width() : 0;
}

void iSizControl::ParentResized(const QSize& client) {
  const int dw = client.width() - m_baseClient.width();
  const int dh = client.height() - m_baseClient.height();
  for (const Child& c : m_children) {
    if (c.m_pWidget == nullptr) continue;
    // Starts from the base rectangle, not the present one, so a size clamped at 0 recovers when
    // the dialog grows. With kSizWidth, a base client 400 wide and a child 380 wide, a client of
    // 300 gives 280 and one of 500 gives 480.
    QRect r = c.m_base;
    if (c.m_bHoriz) {
      if (c.m_nFlags & kSizMoveX) r.moveLeft(r.left() + dw);
      if (c.m_nFlags & kSizWidth) r.setWidth(std::max(0, r.width() + dw));
    }
    if (c.m_bVert) {
      if (c.m_nFlags & kSizMoveY) r.moveTop(r.top() + dh);
      if (c.m_nFlags & kSizHeight) r.setHeight(std::max(0, r.height() + dh));
    }
    c.m_pWidget->setGeometry(r);
  }
}

bool iSizControl::Remember() {
  const host::Workspace* ws = PlacementWorkspace();
  if (ws == nullptr || m_pParent == nullptr || m_pParent->Window() == nullptr) return false;
  const QRect r = m_pParent->GetWindowRect();
  const host::WindowPlacement p{r.left(), r.top(), r.width(), r.height()};
  if (!host::WriteWindowPlacement(*ws, m_pParent->TemplateId(), p)) return false;
  // Changed only after a successful write, so GetDefault and its companions match what was stored.
  m_default = p;
  m_bHasDefault = true;
  return true;
}

}  // namespace host_qt
