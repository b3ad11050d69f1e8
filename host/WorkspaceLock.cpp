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

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

WorkspaceLock::~WorkspaceLock() { Release(); }

std::string WorkspaceLock::LockPath(const Workspace& ws) {
  return ws.m_strRoot + "/.antcorrcfg.lock";
}

WorkspaceLock::Result WorkspaceLock::Acquire(const Workspace& ws, int waitMs, std::string* error) {
  if (Held()) return Result::Acquired;
  const std::string path = LockPath(ws);
  // O_NOFOLLOW: a planted link must not make us create or lock a file elsewhere; O_NONBLOCK:
  // a FIFO in its place must not hang the open.
  const int fd =
      open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    const int err = errno;
    SetError(error, path + ": the workspace lock cannot be opened: " +
                        (err == ELOOP ? std::string("it is a symbolic link") : std::strerror(err)));
    return Result::Failed;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    SetError(error, path + ": the workspace lock is not a regular file");
    return Result::Failed;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_fd = fd;
      return Result::Acquired;
    }
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      close(fd);
      SetError(error, path + ": the workspace lock cannot be taken: " + std::strerror(err));
      return Result::Failed;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kRetryInterval);
  }
  close(fd);
  SetError(error, "the workspace " + ws.m_strRoot + " is in use by another program (its lock " +
                      path + " stayed taken for " + std::to_string(waitMs) +
                      " ms); try again when that program has finished");
  return Result::InUse;
}

void WorkspaceLock::Release() {
  if (m_fd < 0) return;
  // Closing the only descriptor of the open file drops the lock.
  close(m_fd);
  m_fd = -1;
}

}  // namespace host
