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
  if (app == nullptr || IsUiThread()) {
    fn();
    return;
  }
  if (QCoreApplication::closingDown()) return;
  // The worker waits here until the user-interface thread has run fn in one of its loops.
  QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

void PumpMessages(PumpMode mode) {
  if (!IsUiThread()) return;
  QCoreApplication::processEvents(mode == PumpMode::kAll ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
}

}  // namespace host_qt
