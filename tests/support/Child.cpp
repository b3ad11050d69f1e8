/*
 * Forks a child that takes on the limits, runs a callback there and sends its text back through a
 * pipe, while the exit status carries the callback's return value. The parent reads the pipe to
 * its end before it waits, so a note larger than the pipe's buffer cannot leave both sides
 * blocked.
 */
#include "support/Child.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

bool ApplyChildLimits(const ChildLimits& limits) {
  if (limits.bFileSizeSignal) {
    signal(SIGXFSZ, SIG_DFL);
  } else if (limits.fileSizeLimit > 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
  }
  if (limits.fileSizeLimit > 0) {
    const rlimit lim{static_cast<rlim_t>(limits.fileSizeLimit),
                     static_cast<rlim_t>(limits.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return false;
  }
  // Groups go first, then gid, then uid: once the uid is no longer root, the process may not
  // change the other two.
  if (limits.bAsNobody &&
      (setgroups(0, nullptr) != 0 || setresgid(kNogroupGid, kNogroupGid, kNogroupGid) != 0 ||
       setresuid(kNobodyUid, kNobodyUid, kNobodyUid) != 0)) {
    return false;
  }
  return true;
}

ChildOutcome RunInChild(const ChildLimits& limits,
                        const std::function<int(std::string& note)>& fn) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe(fds) != 0) return outcome;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (pid == 0) {
    close(fds[0]);
    if (!ApplyChildLimits(limits)) _exit(126);
    std::string note;
    const int code = fn(note);
    for (size_t done = 0; done < note.size();) {
      const ssize_t n = write(fds[1], note.data() + done, note.size() - done);
      if (n <= 0) _exit(125);
      done += static_cast<size_t>(n);
    }
    _exit(code);
  }
  // With the parent's copy of the write end still open, the read loop below would never see end of
  // file.
  close(fds[1]);
  char chunk[512];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
    outcome.note.append(chunk, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace testsupport
