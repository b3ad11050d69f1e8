// Whether the calling thread is the user-interface thread, where every widget lives. Without an
// application there are no widgets and no such thread: any thread passes.
#pragma once

#include <QCoreApplication>
#include <QThread>

namespace host_qt {

inline bool IsOnUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

}  // namespace host_qt
