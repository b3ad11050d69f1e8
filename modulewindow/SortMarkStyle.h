// The sort mark of the list headers as the host's lists show it: ▲ over a column sorted in
// ascending order, ▼ in descending order (Qt's own header marks ascending with ▼). Everything
// else is drawn by the application's style.
#pragma once

#include <QProxyStyle>

namespace modulewindow {

class SortMarkStyle : public QProxyStyle {
 public:
  SortMarkStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace modulewindow
