#include "cli/DrawingStep.h"

#include "platform/Process.h"

namespace cli {

bool RunDrawingStep(CliContext& ctx, const char* command, const std::vector<std::string>& args,
                    const std::string& png) {
  const std::string program = platform::ExecutableDir() + "/antcorrplot";
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const platform::Result<platform::ProgramEnd> r = platform::SpawnAndWait(argv);
  const std::string what = std::string(command) + ": the drawing step " + program;
  if (!r) {
    ctx.Fail(std::string(command) + ": cannot start the drawing step " + program + ": " +
             r.message());
    return false;
  }
  if (!r->waitError.empty() || r->signal != 0) {
    ctx.Fail(what +
             (r->signal != 0 ? " ended by signal " + std::to_string(r->signal)
                             : " could not be waited for: " + r->waitError) +
             "; " + png + " not written");
    return false;
  }
  if (r->exitCode != 0) {
    ctx.exit = kExitFailed;  // the drawing step has said why
    return false;
  }
  return true;
}

}  // namespace cli
