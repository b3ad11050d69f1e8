// The size control of a resizable dialog: keeps chosen children following the dialog's size
// and remembers where the dialog stood when it was closed, in the workspace's host settings.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

#include "host/HostSettings.h"

class QWidget;

namespace host_qt {

class CZfxDialog;

// Where the size controls keep remembered placements; nullptr (the default) keeps none. The
// host sets it once at start for its workspace, which must outlive every dialog.
void SetPlacementWorkspace(const host::Workspace* ws);
const host::Workspace* PlacementWorkspace();

// SetChild flags: the child's width and height follow the dialog's; its left and top move
// with the dialog's right and bottom edges.
enum : int { kSizMoveX = 0x01, kSizMoveY = 0x02, kSizWidth = 0x10, kSizHeight = 0x20 };

class iSizControl {
 public:
  // The largest width and height the dialog may be given, in pixels; 0 leaves it free.
  void SetHVMax(int maxWidth, int maxHeight);
  // The dialog to follow; reads its remembered placement. Its present inner size is the base
  // from which children follow.
  void SetParent(CZfxDialog* dialog);
  // child follows the dialog as flags say (kSiz*), horizontally when horiz is non-zero and
  // vertically when vert is non-zero. The module passes 48, 1, 1: the child grows and shrinks
  // with the dialog both ways.
  void SetChild(QWidget* child, int flags, int horiz, int vert);

  // Non-zero when a placement is remembered for the dialog; the four values give it.
  int GetDefault() const { return m_bHasDefault ? 1 : 0; }
  int GetDefLeft() const { return m_default.left; }
  int GetDefTop() const { return m_default.top; }
  int GetDefW() const { return m_default.width; }
  int GetDefH() const { return m_default.height; }
  // Whether the user may change the dialog's width (height): a resizable template without a
  // limit in that direction.
  bool IsHorizFree() const;
  bool IsVertiFree() const;
  // The limit width: SetHVMax's width, or the template's width when none is set.
  int GetLimitW() const;

  // Lays the children out for the dialog's new inner size (the dialog calls it).
  void ParentResized(const QSize& client);
  // Writes the dialog's present placement into the workspace (the dialog calls it when its
  // window closes). False when there is no workspace, no parent or the write failed.
  bool Remember();

 private:
  struct Child {
    QPointer<QWidget> m_pWidget;
    QRect m_base;
    int m_nFlags;
    bool m_bHoriz;
    bool m_bVert;
  };
  CZfxDialog* m_pParent = nullptr;
  QSize m_baseClient;
  int m_nMaxW = 0;
  int m_nMaxH = 0;
  bool m_bHasDefault = false;
  host::WindowPlacement m_default;
  std::vector<Child> m_children;
};

}  // namespace host_qt
