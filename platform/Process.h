// Starting programs with an argument vector (never through a shell) and waiting for them.
#pragma once

#include <string>
#include <vector>

#include "platform/Result.h"

namespace platform {

// How a program that was started ended.
struct ProgramEnd {
  int exitCode = -1;      // its exit status when it ended normally
  int signal = 0;         // the signal that ended it, or 0
  std::string waitError;  // why its end is unknown when it could not be waited for, else empty
};

// Runs argv[0] (a path, or a name looked up on PATH) with argv as its arguments, waits for it
// and says how it ended. The arguments reach the program exactly as given; one holding a
// zero byte cannot and is refused. The child gets default signal handling and none of the
// caller's open files beyond standard input, output and error. The error says why the program
// could not be started (refused arguments, a missing or not executable program); a program
// that ran is a value, whatever its exit status.
Result<ProgramEnd> SpawnAndWait(const std::vector<std::string>& argv);

// Starts argv without waiting (used to open a folder in the desktop's file manager), in a
// session of its own so that it outlives the caller's terminal; it is reaped when it ends.
// An error saying why when it cannot be spawned.
Result<> SpawnDetached(const std::vector<std::string>& argv);

// Replaces the running program with argv[0] (a path: no PATH look-up), given argv as its
// arguments, in this same process: its id, open files, signal mask and ignored signals stay as
// they are. Returns only when the program cannot be run, with an error saying why.
Result<> ReplaceProcess(const std::vector<std::string>& argv);

// The folder of the running executable, from /proc/self/exe.
std::string ExecutableDir();

}  // namespace platform
