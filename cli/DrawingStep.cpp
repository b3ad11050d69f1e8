/*
 * Starts the antcorrplot executable found in the program's own directory, waits for it to end, and
 * sorts the result by start failure, abnormal end and exit code, in that order; each of these
 * failures marks the context as failed and returns false.
 */
#include "cli/DrawingStep.h"

#include "platform/Process.h"
#include "platform/Translate.h"

namespace cli {

bool RunDrawingStep(CliContext& ctx, const char* command, const std::vector<std::string>& args,
                    const std::string& png) {
  const std::string program = platform::ExecutableDir() + "/antcorrplot";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const platform::Result<platform::ProgramEnd> r = platform::SpawnAndWait(argv);
  if (!r) {
    ctx.Fail(
        platform::Tr("%1: cannot start the drawing step %2: %3", command, program, r.message()));
    return false;
  }
  // Tested before the exit code, which says nothing about a process that was killed or never
  // properly waited for.
  if (!r->waitError.empty() || r->signal != 0) {
    ctx.Fail(r->signal != 0
                 ? platform::Tr("%1: the drawing step %2 ended by signal %3; %4 not written",
                                command, program, std::to_string(r->signal), png)
                 : platform::Tr("%1: the drawing step %2 could not be waited for: %3; %4 not "
                                "written",
                                command, program, r->waitError, png));
    return false;
  }
  if (r->exitCode != 0) {
    ctx.exit = kExitFailed;  // the drawing step has said why
    return false;
  }
  return true;
}

}  // namespace cli
