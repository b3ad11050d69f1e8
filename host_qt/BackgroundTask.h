// Long work off the user-interface thread: the work runs on Qt's thread pool
// (QtConcurrent::run) and its result comes back to the user-interface thread through a
// QFutureWatcher, as one call of done. Nothing waits for it: the caller returns at once and the
// event loop runs on.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <utility>

namespace host_qt {

// Runs work on a worker thread and then done(result) in the thread of context. When context is
// destroyed first, done is not called (the work still runs to its end: whatever it refers to
// must outlive it; the returned future lets an owner wait for it before it goes).
template <class T>
QFuture<T> RunInBackground(QObject* context, std::function<T()> work, std::function<void(T)> done) {
  QFuture<T> future = QtConcurrent::run(std::move(work));
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                   [watcher, done = std::move(done)] {
                     watcher->deleteLater();
                     done(watcher->result());
                   });
  watcher->setFuture(future);
  return future;
}

}  // namespace host_qt
