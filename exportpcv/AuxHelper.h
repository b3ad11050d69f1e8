// Starting the file-mover helper AntCorrCfgAux that carries the staged export into the custom
// configuration folder, with raised rights through the host's elevation launcher when one is
// set.
#pragma once

#include <string>

#include "host/Workspace.h"
#include "platform/Result.h"

namespace exportpcv {

inline constexpr const char* kAuxHelperName = "AntCorrCfgAux";

// The helper's path: the programs folder (Zelto.ini ProgramsDir, else the folder of the
// running executable) and the helper's name.
std::string AuxHelperPath(const host::Workspace& ws);

// How a started run of the helper ended.
struct AuxRun {
  int nExitCode = -1;  // the exit status of what was started, when it ended normally
  std::string strHow;  // how it ended when it did not end with 0, else empty
};

// Runs "AntCorrCfgAux source destination", put behind the elevation launcher of Zelto.ini
// [Host] ElevationLauncher when it names one, and waits for it to end. The paths reach the
// helper as two arguments exactly as given (no shell: blanks, quotes, $(...) and ; are plain
// characters). The error says why it was not started: the helper is missing or not
// executable, the program cannot be spawned, or the launcher ends with 126 or 127 (refused or
// not authorised). A run that was started is a value, whatever its exit status: whether the
// files arrived the staging folder tells.
platform::Result<AuxRun> RunAuxHelper(const host::Workspace& ws, const std::string& source,
                                      const std::string& destination);

}  // namespace exportpcv
