/*
 * Starts the file-mover helper, directly or behind the elevation launcher, and sorts the outcome
 * into an error or a value. The helper file is checked before anything is spawned, and the end of
 * the process is then turned into an AuxRun.
 */
#include "exportpcv/AuxHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "host/HostSettings.h"
#include "platform/Process.h"

namespace exportpcv {

std::string AuxHelperPath(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetZeltoPath(host::ZeltoIni::kProgramsFolder) + "/" + kAuxHelperName;
}

platform::Result<AuxRun> RunAuxHelper(const host::Workspace& ws, const std::string& source,
                                      const std::string& destination) {
  const std::string helper = AuxHelperPath(ws);
  struct stat st {};
  if (stat(helper.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(helper.c_str(), X_OK) != 0) {
    return platform::Fail(helper + ": the file-mover helper is missing or not executable");
  }
  const std::string launcher = host::ReadHostSettings(ws).elevationLauncher;
  std::vector<std::string> argv;
  if (!launcher.empty()) argv.push_back(launcher);
  argv.push_back(helper);
  argv.push_back(source);
  argv.push_back(destination);

  platform::Result<platform::ProgramEnd> spawned = platform::SpawnAndWait(argv);
  if (!spawned) return std::move(spawned).error();
  const platform::ProgramEnd& r = *spawned;
  // These statuses count as a refusal only when a launcher was used; without one, 127 is reported
  // as the helper's own exit status.
  if (!launcher.empty() && (r.exitCode == 126 || r.exitCode == 127)) {
    return platform::Fail(launcher + ": the elevation was refused or not authorised (exit status " +
                          std::to_string(r.exitCode) + ")");
  }
  AuxRun run;
  run.nExitCode = r.exitCode;
  // The first match wins: a signal, then a non-zero status, then a wait error. strHow stays empty
  // when none applies.
  if (r.signal != 0) {
    run.strHow = helper + ": ended by signal " + std::to_string(r.signal);
  } else if (r.exitCode != 0) {
    run.strHow = helper + ": ended with exit status " + std::to_string(r.exitCode);
  } else if (!r.waitError.empty()) {
    run.strHow = r.waitError;
  }
  return run;
}

}  // namespace exportpcv
