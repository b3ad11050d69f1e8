/*
 * Guards a workspace with an flock held through one open descriptor, fd_, which is -1 while
 * nothing is held. Acquire stores the descriptor only after the lock is taken and closes it on
 * each failure, so Held tells the truth either way. Release leaves the lock file on disk: were it
 * removed, another program could lock a new file of the same name while the old one was still
 * locked.
 */
#include "host/WorkspaceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace host {

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(20);

}  // namespace

WorkspaceLock::~WorkspaceLock() { Release(); }

std::string WorkspaceLock::LockPath(const Workspace& ws) { return ws.root + "/.antcorrcfg.lock"; }

platform::Result<void, WorkspaceLock::Failure> WorkspaceLock::Acquire(const Workspace& ws,
                                                                      int waitMs) {
  // A second open of the file would compete with this object's own lock and wait in vain.
  if (Held()) return {};
  const std::string path = LockPath(ws);
  // O_NOFOLLOW: a planted link must not make us create or lock a file elsewhere; O_NONBLOCK:
  // a FIFO in its place must not hang the open.
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    // Saved first because building the message may change errno.
    const int err = errno;
    return platform::Fail(Failure::Failed, path + ": the workspace lock cannot be opened: " +
                                               (err == ELOOP ? std::string("it is a symbolic link")
                                                             : std::strerror(err)));
  }
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the file tested is the one that gets
  // locked.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return platform::Fail(Failure::Failed, path + ": the workspace lock is not a regular file");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // LOCK_NB returns at once instead of blocking, which lets the deadline bound the wait.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return {};
    }
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      close(fd);
      return platform::Fail(Failure::Failed,
                            path + ": the workspace lock cannot be taken: " + std::strerror(err));
    }
    // Tested after the try, so waitMs 0 still makes one; 50 ms gives tries at about 0, 20, 40 and
    // 60 ms.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kRetryInterval);
  }
  close(fd);
  return platform::Fail(Failure::InUse, "the workspace " + ws.root +
                                            " is in use by another program (its lock " + path +
                                            " stayed taken for " + std::to_string(waitMs) +
                                            " ms); try again when that program has finished");
}

void WorkspaceLock::Release() {
  if (fd_ < 0) return;
  // Closing the only descriptor of the open file drops the lock.
  close(fd_);
  // Makes a repeated Release, or the destructor after it, harmless: the old number may by then
  // belong to another file.
  fd_ = -1;
}

}  // namespace host
