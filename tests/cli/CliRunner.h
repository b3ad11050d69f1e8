// Runs the real antcorrcfg program as a child process and captures what it prints.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

extern char** environ;

namespace clitest {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

struct CliOptions {
  std::vector<std::string> env;  // extra NAME=value entries
  long fileSizeLimit = 0;        // RLIMIT_FSIZE for the child, 0 for none
  int fileModeMask = -1;         // umask for the child, -1 to inherit ours
  unsigned alarmSeconds = 0;     // SIGALRM ends a child still running then (exit 142), 0: none
};

inline std::string CliPath() { return std::string(ANTCORR_BIN_DIR) + "/antcorrcfg"; }

// Starts antcorrcfg with args; returns its pid (stdout/stderr go to the given files).
inline pid_t StartCli(const std::vector<std::string>& args, const std::string& outFile,
                      const std::string& errFile, const CliOptions& opt = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  if (opt.fileSizeLimit > 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of killing
    rlimit lim{static_cast<rlim_t>(opt.fileSizeLimit), static_cast<rlim_t>(opt.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  if (opt.fileModeMask >= 0) umask(static_cast<mode_t>(opt.fileModeMask));
  if (opt.alarmSeconds > 0) {
    signal(SIGALRM, SIG_DFL);
    alarm(opt.alarmSeconds);  // kept across execve: a hang fails instead of stalling the test
  }
  for (const std::string& e : opt.env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> argv;
  const std::string path = CliPath();
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execve(path.c_str(), argv.data(), environ);
  _exit(127);
}

inline CliRun RunCli(const std::vector<std::string>& args, const CliOptions& opt = {}) {
  testsupport::TempDir io;
  const pid_t pid = StartCli(args, io.File("out"), io.File("err"), opt);
  int status = 0;
  waitpid(pid, &status, 0);
  CliRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = testsupport::ReadFile(io.File("out"));
  r.err = testsupport::ReadFile(io.File("err"));
  return r;
}

}  // namespace clitest
