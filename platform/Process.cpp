// Child processes through posix_spawnp, and the running program replaced through execv: the
// argument vector goes to the program as it is, with no shell in between to split, expand or
// run anything in it.
#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {

namespace {

std::string ErrnoText(int err) {
  char buf[256];
  // GNU strerror_r: returns the text, which may or may not be in buf.
  return strerror_r(err, buf, sizeof buf);
}

// Spawn attributes and file actions, released when the spawn is done.
class SpawnSetup {
 public:
  explicit SpawnSetup(bool bNewSession) {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    // The child starts with default signal handling and no blocked signals, whatever the host
    // did to its own (an ignored SIGPIPE would otherwise be inherited through exec).
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr_, &empty);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A detached program (the file manager) must outlive the host's terminal session.
    if (bNewSession) flags = static_cast<short>(flags | POSIX_SPAWN_SETSID);
    posix_spawnattr_setflags(&attr_, flags);
    // The host's open files (store, sockets) are no business of the child.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Spawns argv; returns 0 with *pid set, else the errno value.
  int Spawn(const std::vector<std::string>& argv, pid_t* pid) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawnp takes char* const[] for historical reasons; it does not write to them.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return posix_spawnp(pid, args[0], &actions_, &attr_, args.data(), environ);
  }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

// Refuses what cannot reach the program unchanged; returns an empty text when argv is fine.
std::string CheckArgv(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return "no program given";
  for (const std::string& arg : argv) {
    if (arg.find('\0') != std::string::npos) return argv[0] + ": an argument holds a zero byte";
  }
  return {};
}

// waitpid, retried when a signal interrupts it. Returns 0 or the errno value.
int WaitFor(pid_t pid, int* status) {
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

Result<ProgramEnd> SpawnAndWait(const std::vector<std::string>& argv) {
  if (std::string refused = CheckArgv(argv); !refused.empty()) return Fail(std::move(refused));

  pid_t pid = 0;
  int err = SpawnSetup(false).Spawn(argv, &pid);
  if (err != 0) return Fail(argv[0] + ": " + ErrnoText(err));

  ProgramEnd result;
  int status = 0;
  err = WaitFor(pid, &status);
  if (err != 0) {
    // ECHILD when the host set SIGCHLD to SIG_IGN: the child ran, its status is lost.
    result.waitError = argv[0] + ": cannot wait for the program: " + ErrnoText(err);
    return result;
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

Result<> SpawnDetached(const std::vector<std::string>& argv) {
  std::string strError = CheckArgv(argv);
  pid_t pid = 0;
  if (strError.empty()) {
    int err = SpawnSetup(true).Spawn(argv, &pid);
    if (err != 0) strError = argv[0] + ": " + ErrnoText(err);
  }
  if (!strError.empty()) return Fail(std::move(strError));
  // Someone must reap the child or it stays a zombie for the host's lifetime; a small thread
  // does that without the host having to install a SIGCHLD handler.
  try {
    std::thread([pid] {
      int status = 0;
      WaitFor(pid, &status);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program runs anyway and is reaped when the host ends.
  }
  return {};
}

Result<> ReplaceProcess(const std::vector<std::string>& argv) {
  if (std::string refused = CheckArgv(argv); !refused.empty()) return Fail(std::move(refused));
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // execv takes char* const[] for historical reasons; it does not write to them.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  return Fail(argv[0] + ": " + ErrnoText(errno));
}

std::string ExecutableDir() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);  // may have been cut: try again with more room
  }
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform
