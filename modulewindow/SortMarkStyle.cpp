/*
 * Intercepts the header's sort arrow and redraws it as a plain up or down arrow, choosing the
 * direction from the sort indicator; other elements, and headers without an indicator, pass to the
 * base style unchanged.
 */
#include "modulewindow/SortMarkStyle.h"

#include <QStyleOptionHeader>

namespace modulewindow {

SortMarkStyle::SortMarkStyle() : QProxyStyle(nullptr) {}

void SortMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
  if (element != PE_IndicatorHeaderArrow || header == nullptr ||
      header->sortIndicator == QStyleOptionHeader::None) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // QHeaderView hands an ascending order over as SortDown and a descending one as SortUp.
  const bool bAscending = header->sortIndicator == QStyleOptionHeader::SortDown;
  // Copies only the common part, such as rectangle, state and palette, which is what the plain
  // arrow primitives read.
  QStyleOption arrow(*option);
  QProxyStyle::drawPrimitive(bAscending ? PE_IndicatorArrowUp : PE_IndicatorArrowDown, &arrow,
                             painter, widget);
}

}  // namespace modulewindow
