/*
 * Keeps dialog and menu templates by number and does the font arithmetic that turns dialog units
 * into pixels. The font from TemplateFont goes into BaseUnitsOf, whose result scales rectangles in
 * DialogUnitsToPixels. Font substitutes must be installed before measuring, or the units come from
 * a different face.
 */
#include "host_qt/DialogTemplate.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <cmath>

namespace host_qt {

void CResources::AddDialog(DialogTemplate dialog) {
  const int id = dialog.m_nId;
  // A template with a known number replaces the earlier one in place. Map entries do not move, so
  // pointers from FindDialog stay valid as others are added.
  m_dialogs[id] = std::move(dialog);
}

void CResources::AddMenu(MenuTemplate menu) {
  const int id = menu.m_nId;
  m_menus[id] = std::move(menu);
}

const DialogTemplate* CResources::FindDialog(int id) const {
  const auto it = m_dialogs.find(id);
  return it == m_dialogs.end() ? nullptr : &it->second;
}

const MenuTemplate* CResources::FindMenu(int id) const {
  const auto it = m_menus.find(id);
  return it == m_menus.end() ? nullptr : &it->second;
}

namespace {

// a × b / c rounded half away from zero, as the dialog-unit conversion has always rounded.
int MulDivRound(int a, int b, int c) {
  // Multiplying as double avoids int overflow; 7 × 6 / 4 = 10.5 gives 11, and -10.5 gives -11.
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics fm(font);
  const int width =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Dividing by 26 leaves twice the average width, and adding 1 before halving rounds it: 390 / 26
  // = 15, then 16 / 2 = 8.
  return DialogBaseUnits{(width / 26 + 1) / 2, fm.height()};
}

QRect DialogUnitsToPixels(const QRect& du, const DialogBaseUnits& base) {
  // Position and size are rounded separately, so touching controls may overlap or part by a pixel.
  return QRect(MulDivRound(du.x(), base.m_nX, 4), MulDivRound(du.y(), base.m_nY, 8),
               MulDivRound(du.width(), base.m_nX, 4), MulDivRound(du.height(), base.m_nY, 8));
}

QFont TemplateFont(const DialogTemplate& dialog) {
  QFont font(QString::fromStdString(dialog.m_strFontFace));
  font.setPointSize(dialog.m_nPointSize > 0 ? dialog.m_nPointSize : 9);
  return font;
}

std::string InstallJapaneseFontSubstitutes() {
  const QStringList families = QFontDatabase::families();
  // The first installed of each list: fixed-pitch faces for the fixed name, proportional
  // ones for the proportional name.
  const auto first = [&](const QStringList& wanted) -> QString {
    for (const QString& name : wanted)
      if (families.contains(name, Qt::CaseInsensitive)) return name;
    return {};
  };
  const QString fixed =
      first({QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
             QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans CJK JP")});
  QString proportional = first({QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                QStringLiteral("Noto Sans CJK JP")});
  // Reached with a fixed face when only IPAGothic or the Mono face is installed.
  if (proportional.isEmpty()) proportional = fixed;
  if (!fixed.isEmpty()) QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), fixed);
  if (!proportional.isEmpty())
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
  return proportional.toStdString();
}

}  // namespace host_qt
