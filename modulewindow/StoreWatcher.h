// Watches the working store for saves made by other programs while the window is open: the
// store file and its folder (a save that replaces the file puts a new one in its place, which
// only the folder's watch sees), with the notices of one save gathered into one call after a
// short quiet time. What changed is for the caller to find out (the store's generation).
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <string>

namespace modulewindow {

class StoreWatcher {
 public:
  // How long the notices must stop before onChanged runs: a save touches the store, its journal
  // and the folder in quick succession.
  static constexpr int kQuietMs = 250;

  // Starts watching storePath (which need not exist yet) and its folder; onChanged runs on this
  // thread's event loop once a burst of notices has ended.
  StoreWatcher(const std::string& storePath, std::function<void()> onChanged);
  StoreWatcher(const StoreWatcher&) = delete;
  StoreWatcher& operator=(const StoreWatcher&) = delete;

  // Runs onChanged again after the quiet time: for a notice that could not be dealt with yet.
  void Retry() { quiet_.start(); }

 private:
  void Notice();

  QString storePath_;
  std::function<void()> onChanged_;
  QFileSystemWatcher watcher_;
  QTimer quiet_;
};

}  // namespace modulewindow
