#include "host_qt/UiThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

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

void PumpUntil(const std::function<bool()>& done, int tickMs) {
  if (!IsUiThread()) return;
  QTimer tick;  // wakes the wait now and then; its timeout needs no handler
  if (tickMs > 0) tick.start(tickMs);
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void WakeUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
}

}  // namespace host_qt
