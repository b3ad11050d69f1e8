// Starting the file-mover helper AntCorrCfgAux that carries the staged export into the custom
// configuration folder, with raised rights through the host's elevation launcher when one is
// set.
#pragma once

#include <string>

#include "host/Workspace.h"

namespace exportpcv {

inline constexpr const char* kAuxHelperName = "AntCorrCfgAux";

// The helper's path: the programs folder (Zelto.ini ProgramsDir, else the folder of the
// running executable) and the helper's name.
std::string AuxHelperPath(const host::Workspace& ws);

// How a run of the helper went.
struct AuxRun {
  bool bStarted = false;  // the helper (or the launcher) was started and was not refused
  int nExitCode = -1;     // the exit status of what was started, when it ended normally
  std::string strError;   // why it did not start, or how it ended when it did not end with 0
};

// Runs "AntCorrCfgAux source destination", put behind the elevation launcher of Zelto.ini
// [Host] ElevationLauncher when it names one, and waits for it to end. The paths reach the
// helper as two arguments exactly as given (no shell: blanks, quotes, $(...) and ; are plain
// characters). Not started: the helper is missing or not executable, the program cannot be
// spawned, or the launcher ends with 126 or 127 (refused or not authorised).
AuxRun RunAuxHelper(const host::Workspace& ws, const std::string& source,
                    const std::string& destination);

}  // namespace exportpcv
