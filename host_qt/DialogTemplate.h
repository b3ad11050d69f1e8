// Dialog and menu templates as the module describes its windows (control ids, kinds, texts,
// places in dialog units), the table of them that a module hands to its dialogs, and the
// conversion of dialog units to pixels through the template font's metrics.
#pragma once

#include <QFont>
#include <QRect>
#include <map>
#include <string>
#include <vector>

#include "host_qt/FrameworkApi.h"

namespace host_qt {

// Control kinds a template may hold.
enum class ControlKind {
  kStatic,    // a text; style kAlign* places it
  kButton,    // a push button; its click is the command of its id
  kEdit,      // a one-line text box
  kList,      // a report-style list (CGpsListCtrl attaches to it)
  kListView,  // a report-style list over a model its dialog gives it (a QTreeView)
  kProgress,  // a progress bar
  kGroup,     // a group frame with a title
};

// Text alignment of static controls.
enum : unsigned { kAlignLeft = 0x0, kAlignCenter = 0x1, kAlignRight = 0x2, kBorder = 0x800000 };

// One control: its id, kind, text (UTF-8) and place in dialog units.
struct ControlTemplate {
  int m_nId = 0;
  ControlKind m_kind = ControlKind::kStatic;
  std::string m_strText;
  QRect m_rect;            // left, top, width, height in dialog units
  unsigned m_dwStyle = 0;  // kAlign*, kBorder
};

// One dialog: caption, font, size in dialog units, controls and an optional menu number.
struct DialogTemplate {
  int m_nId = 0;
  std::string m_strCaption;
  std::string m_strFontFace = "ＭＳ Ｐゴシック";
  int m_nPointSize = 9;
  int m_nWidth = 0;  // dialog units
  int m_nHeight = 0;
  bool m_bResizable = false;  // a sizing frame: the user may resize the window
  int m_nMenuId = 0;          // 0: no menu
  std::vector<ControlTemplate> m_controls;
};

// One menu entry: a command (m_nId non-zero, no items), a separator (id 0, no text) or a
// popup (id 0, items).
struct MenuItemTemplate {
  std::string m_strText;
  int m_nId = 0;
  std::vector<MenuItemTemplate> m_items;
};
struct MenuTemplate {
  int m_nId = 0;
  std::vector<MenuItemTemplate> m_items;  // the entries of the menu bar
};

// A module's templates by number (what a resource instance gives its dialogs). Not copied
// by the dialogs: it must outlive every dialog made from it.
class ZFX_API CResources {
 public:
  void AddDialog(DialogTemplate dialog);
  void AddMenu(MenuTemplate menu);
  // nullptr when the number is unknown.
  const DialogTemplate* FindDialog(int id) const;
  const MenuTemplate* FindMenu(int id) const;

 private:
  std::map<int, DialogTemplate> m_dialogs;
  std::map<int, MenuTemplate> m_menus;
};

// The dialog base units of a font: the average width of its letters and its height, in pixels.
struct DialogBaseUnits {
  int m_nX = 0;
  int m_nY = 0;
};

// The base units of font: the width of "A…Za…z" divided by 52, rounded, and the font's
// height (ascent plus descent).
ZFX_API DialogBaseUnits BaseUnitsOf(const QFont& font);
// Dialog units to pixels: x × base x / 4 and y × base y / 8, rounded half away from zero.
ZFX_API QRect DialogUnitsToPixels(const QRect& du, const DialogBaseUnits& base);
// The font a template names, at its point size, with its substitutes applied.
ZFX_API QFont TemplateFont(const DialogTemplate& dialog);

// Makes the template font names of the module's windows ("ＭＳ ゴシック", "ＭＳ Ｐゴシック")
// stand for an installed Japanese font (IPA Gothic, else a Noto CJK face). Returns the family
// the proportional name now stands for, or an empty text when no Japanese font is installed.
// Needs a QGuiApplication; call once after it is made.
ZFX_API std::string InstallJapaneseFontSubstitutes();

}  // namespace host_qt
