#include "host_qt/UiThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace host_qt {

bool IsUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void RunOnUiThread(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || IsUiThread() || QCoreApplication::closingDown()) {
    fn();
    return;
  }
  // The worker waits here until the user-interface thread has run fn in one of its loops.
  QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

void PumpMessages() {
  if (!IsUiThread()) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace host_qt
