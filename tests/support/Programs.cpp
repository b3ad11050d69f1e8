/*
 * Starts programs by fork and execve with their output going to two files, then waits for them and
 * reads the files back. The Start functions return the child's pid at once and leave the waiting
 * to the caller; the Run functions pass that pid to Collect and keep a temporary folder alive
 * until the output is read. Limits, umask and alarm are set between fork and execve, which keeps
 * them for the new program.
 */
#include "support/Programs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Child.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"

extern char** environ;

namespace testsupport {

namespace {

// In a forked child: stdout and stderr into the given files.
void RedirectOutput(const std::string& outFile, const std::string& errFile) {
  const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
}

[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execve(program.c_str(), argv.data(), environ);
  // Reached only when execve fails; 127 is also what a shell reports for a command it cannot find.
  _exit(127);
}

CliRun Collect(pid_t pid, const TempDir& io) {
  int status = 0;
  waitpid(pid, &status, 0);
  CliRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(io.File("out"));
  r.err = ReadFile(io.File("err"));
  return r;
}

}  // namespace

std::string CliPath() { return ProgramsDir() + "/antcorrcfg"; }

pid_t StartCli(const std::vector<std::string>& args, const std::string& outFile,
               const std::string& errFile, const CliOptions& opt) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  RedirectOutput(outFile, errFile);
  ChildLimits limits;
  limits.fileSizeLimit = opt.fileSizeLimit;
  ApplyChildLimits(limits);
  if (opt.fileModeMask >= 0) umask(static_cast<mode_t>(opt.fileModeMask));
  if (opt.alarmSeconds > 0) {
    // An ignored SIGALRM would stay ignored across execve, and the alarm would then end nothing.
    signal(SIGALRM, SIG_DFL);
    alarm(opt.alarmSeconds);  // kept across execve: a hang fails instead of stalling the test
  }
  // putenv keeps the pointer, not a copy; the strings in opt last until execve hands the
  // environment over.
  for (const std::string& e : opt.env) putenv(const_cast<char*>(e.c_str()));
  Exec(CliPath(), args);
}

CliRun RunCli(const std::vector<std::string>& args, const CliOptions& opt) {
  TempDir io;
  return Collect(StartCli(args, io.File("out"), io.File("err"), opt), io);
}

pid_t StartInGroup(const std::string& program, const std::vector<std::string>& args,
                   const std::string& outFile, const std::string& errFile,
                   const GroupOptions& opt) {
  const pid_t pid = fork();
  if (pid != 0) {
    setpgid(pid, pid);  // both sides, so that the group exists whichever runs first
    return pid;
  }
  setpgid(0, 0);
  // Comes before the limits: after the drop to nobody the child might not be able to create files
  // in the caller's folder.
  RedirectOutput(outFile, errFile);
  ChildLimits limits;
  limits.fileSizeLimit = opt.fileSizeLimit;
  limits.bFileSizeSignal = true;
  limits.bAsNobody = opt.bAsNobody;
  if (!ApplyChildLimits(limits)) _exit(126);
  Exec(program, args);
}

CliRun RunInGroup(const std::string& program, const std::vector<std::string>& args,
                  const GroupOptions& opt) {
  TempDir io;
  return Collect(StartInGroup(program, args, io.File("out"), io.File("err"), opt), io);
}

}  // namespace testsupport
