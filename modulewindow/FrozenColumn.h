// Keeps one column of a list view in sight at its left edge while the list scrolls sideways,
// as the host list's fixed column stays: a narrow second view over the same model and
// selection that shows only that column, laid over the list's own, scrolling up and down with
// it and as wide as the list's column.
#pragma once

#include <QObject>
#include <QPointer>

class QTreeView;

namespace modulewindow {

class FrozenColumn : public QObject {
 public:
  // view must have its model; the frozen column goes with view (its child).
  FrozenColumn(QTreeView* view, int column);

  // The view of the frozen column.
  QTreeView* View() const { return frozen_; }
  int Column() const { return column_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows only the frozen column (again after the model was reset).
  void HideOtherColumns();
  // Lays the frozen view over the list's column: as wide as it, from the header's top to the
  // rows' bottom.
  void UpdateGeometry();

  QPointer<QTreeView> view_;
  QTreeView* frozen_;
  int column_;
};

}  // namespace modulewindow
