// Runs the real programs of the build (antcorrcfg, the helper, make_store) as child processes
// and captures what they print.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct CliRun {
  int exitCode = -1;  // 128 + n when signal n ended the program
  std::string out;
  std::string err;
};

struct CliOptions {
  std::vector<std::string> env;  // extra NAME=value entries
  long fileSizeLimit = 0;        // RLIMIT_FSIZE for the child, 0 for none (SIGXFSZ ignored)
  int fileModeMask = -1;         // umask for the child, -1 to inherit ours
  unsigned alarmSeconds = 0;     // SIGALRM ends a child still running then (exit 142), 0: none
};

// The built antcorrcfg.
std::string CliPath();

// Starts antcorrcfg with args; returns its pid (stdout/stderr go to the given files).
pid_t StartCli(const std::vector<std::string>& args, const std::string& outFile,
               const std::string& errFile, const CliOptions& opt = {});

// Runs antcorrcfg with args to its end.
CliRun RunCli(const std::vector<std::string>& args, const CliOptions& opt = {});

struct GroupOptions {
  long fileSizeLimit = 0;  // RLIMIT_FSIZE for the child, 0 for none; SIGXFSZ stays at default
  bool bAsNobody = false;  // the child drops to nobody:nogroup without groups (when root)
};

// Starts program (a path) with args in a process group of its own, SIGXFSZ at its default as
// a user's shell leaves it; returns its pid, which is also the group's id. Exit 126 when the
// limits could not be set.
pid_t StartInGroup(const std::string& program, const std::vector<std::string>& args,
                   const std::string& outFile, const std::string& errFile,
                   const GroupOptions& opt = {});

// Runs program to its end as StartInGroup starts it.
CliRun RunInGroup(const std::string& program, const std::vector<std::string>& args,
                  const GroupOptions& opt = {});

}  // namespace testsupport
