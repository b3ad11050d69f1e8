#include "host_qt/MessageBoxPicture.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>

namespace host_qt {

bool AddPicture(QMessageBox& box, const std::string& png) {
  QPixmap pixmap;
  if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                           static_cast<uint>(png.size()), "PNG"))
    return false;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return false;
  auto* label = new QLabel(&box);
  label->setObjectName(QString::fromLatin1(kPictureObjectName));
  label->setPixmap(pixmap);
  label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // Beside the rows above the buttons (the details open below them).
  int rows = grid->rowCount();
  if (const auto* buttons = box.findChild<QDialogButtonBox*>()) {
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    const int at = grid->indexOf(buttons);
    if (at >= 0) {
      grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
      rows = row;
    }
  }
  grid->addWidget(label, 0, grid->columnCount(), rows > 0 ? rows : 1, 1);
  return true;
}

QLabel* PictureOf(const QMessageBox& box) {
  return box.findChild<QLabel*>(QString::fromLatin1(kPictureObjectName));
}

}  // namespace host_qt
