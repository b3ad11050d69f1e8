// A list header of two rows: a caption shared by a run of adjacent columns above their own
// titles (the three corrections of the measurement positions), the other columns' titles over
// both rows. A real header, drawn as the style draws header sections, not a tool tip.
#pragma once

#include <QHeaderView>
#include <QString>

namespace modulewindow {

class GroupedHeaderView : public QHeaderView {
 public:
  explicit GroupedHeaderView(QWidget* parent = nullptr);

  // The columns first to last (logical, adjacent) share caption.
  void SetGroup(int first, int last, const QString& caption);
  bool InGroup(int logicalIndex) const {
    return logicalIndex >= first_ && logicalIndex <= last_ && !caption_.isEmpty();
  }
  const QString& Caption() const { return caption_; }
  // The width the caption needs, frame and margins included.
  int CaptionWidth() const;
  // The caption's row's height (the upper half of the header).
  int RowHeight() const;

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int first_ = -1;
  int last_ = -1;
  QString caption_;
};

}  // namespace modulewindow
