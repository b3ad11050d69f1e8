/*
 * Draws a run of adjacent columns with one shared caption in the upper half of the header and each
 * column's own title in the lower half. SetGroup stores the run and has the header measured again,
 * sectionSizeFromContents makes room for two rows, and paintSection splits a grouped section
 * between them. An empty caption turns all of this off.
 */
#include "modulewindow/GroupedHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

namespace modulewindow {

GroupedHeaderView::GroupedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void GroupedHeaderView::SetGroup(int first, int last, const QString& caption) {
  first_ = first;
  last_ = last;
  caption_ = caption;
  // A caption set or cleared changes the header's height; the repaint below also covers a new
  // caption that leaves the height as it was.
  updateGeometries();
  viewport()->update();
}

int GroupedHeaderView::RowHeight() const {
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.text = caption_.isEmpty() ? QStringLiteral("M") : caption_;
  return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this).height();
}

int GroupedHeaderView::CaptionWidth() const {
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.text = caption_;
  return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this).width();
}

QSize GroupedHeaderView::sectionSizeFromContents(int logicalIndex) const {
  QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
  // Both halves take the taller row: a title of 20 and a caption row of 24 give 48.
  if (!caption_.isEmpty()) size.setHeight(std::max(size.height(), RowHeight()) * 2);
  return size;
}

void GroupedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!InGroup(logicalIndex)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  // An odd height leaves its spare pixel to the title: 49 splits into 24 and 25.
  const int top = rect.height() / 2;
  // The caption is drawn over the whole run and clipped to this column's part of it, so that
  // the parts together read as one section whatever the scroll position.
  int left = sectionViewportPosition(first_);
  int width = 0;
  for (int c = first_; c <= last_; ++c) width += sectionSize(c);
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = QRect(left, rect.top(), width, top);
  opt.text = caption_;
  opt.textAlignment = Qt::AlignCenter;
  opt.section = logicalIndex;
  opt.position = QStyleOptionHeader::Middle;
  painter->save();
  painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), top), Qt::IntersectClip);
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  painter->restore();
  QHeaderView::paintSection(painter,
                            QRect(rect.left(), rect.top() + top, rect.width(), rect.height() - top),
                            logicalIndex);
}

}  // namespace modulewindow
