/*
 * Runs the external file-mover program and sorts its outcome into an AuxRun. The helper is checked
 * on disk first, then started directly or behind the configured launcher, and the caller waits for
 * the end. An empty strError together with bStarted means success.
 */
#include "export/AuxHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "host/HostSettings.h"
#include "platform/Process.h"

namespace exportpcv {

std::string AuxHelperPath(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetZeltoPath(host::ZeltoIni::kProgramsFolder) + "/" + kAuxHelperName;
}

AuxRun RunAuxHelper(const host::Workspace& ws, const std::string& source,
                    const std::string& destination) {
  AuxRun run;
  const std::string helper = AuxHelperPath(ws);
  struct stat st {};
  if (stat(helper.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(helper.c_str(), X_OK) != 0) {
    run.strError = helper + ": the file-mover helper is missing or not executable";
    return run;
  }
  const std::string launcher = host::ReadHostSettings(ws).m_strElevationLauncher;
  std::vector<std::string> argv;
  // With a launcher set, it becomes the program started and the helper its first argument.
  if (!launcher.empty()) argv.push_back(launcher);
  argv.push_back(helper);
  argv.push_back(source);
  argv.push_back(destination);

  const platform::SpawnResult r = platform::SpawnAndWait(argv);
  if (!r.started) {
    run.strError = r.error;
    return run;
  }
  // Stored before the refusal test, so a refused run still reports its status.
  run.nExitCode = r.exitCode;
  // Without a launcher, 126 or 127 is treated as the helper's own exit status and bStarted becomes
  // true.
  if (!launcher.empty() && (r.exitCode == 126 || r.exitCode == 127)) {
    run.strError = launcher + ": the elevation was refused or not authorised (exit status " +
                   std::to_string(r.exitCode) + ")";
    return run;
  }
  run.bStarted = true;
  if (r.signal != 0) {
    run.strError = helper + ": ended by signal " + std::to_string(r.signal);
  } else if (r.exitCode != 0) {
    run.strError = helper + ": ended with exit status " + std::to_string(r.exitCode);
  } else if (!r.error.empty()) {
    run.strError = r.error;
  }
  return run;
}

}  // namespace exportpcv
