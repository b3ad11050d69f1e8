#include "modulewindow/StoreWatcher.h"

#include <QFileInfo>
#include <utility>

namespace modulewindow {

StoreWatcher::StoreWatcher(const std::string& storePath, std::function<void()> onChanged)
    : storePath_(QString::fromStdString(storePath)), onChanged_(std::move(onChanged)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMs);
  QObject::connect(&quiet_, &QTimer::timeout, [this] { onChanged_(); });
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { Notice(); });
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { Notice(); });
  watcher_.addPath(QFileInfo(storePath_).absolutePath());
  if (QFileInfo::exists(storePath_)) watcher_.addPath(storePath_);
}

void StoreWatcher::Notice() {
  // A file replaced or removed drops out of the watch: the one now in its place is watched.
  if (!watcher_.files().contains(storePath_) && QFileInfo::exists(storePath_))
    watcher_.addPath(storePath_);
  quiet_.start();
}

}  // namespace modulewindow
