// The exclusive lock on a workspace that every program changing it holds from its load to its
// save, so that two writers never interleave: flock on a lock file at the workspace root.
#pragma once

#include <string>

#include "host/Workspace.h"
#include "platform/Result.h"

namespace host {

class WorkspaceLock {
 public:
  // Why Acquire did not take the lock.
  enum class Failure {
    InUse,   // another program held it for the whole wait
    Failed,  // the lock file cannot be opened or is not a plain file
  };

  // How long a changing command waits for another one to finish before giving up.
  static constexpr int kDefaultWaitMs = 5000;

  WorkspaceLock() = default;
  ~WorkspaceLock();  // releases
  WorkspaceLock(const WorkspaceLock&) = delete;
  WorkspaceLock& operator=(const WorkspaceLock&) = delete;

  // <root>/.antcorrcfg.lock
  static std::string LockPath(const Workspace& ws);

  // Opens (creating, mode 0600) the lock file without following a link and takes the lock,
  // retrying for up to waitMs milliseconds (0: one try). The descriptor is not inherited by
  // child programs. Success: the lock is held until Release or destruction; acquiring a lock
  // that is already held succeeds at once. An error's message is a line naming the lock file
  // and the cause.
  platform::Result<void, Failure> Acquire(const Workspace& ws, int waitMs);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace host
