// The host settings (Zelto.ini at the workspace root) and the module's own settings
// (AntCorrCfg.ini, which holds the update-server credentials and so must stay private).
#pragma once

#include <string>

#include "host/Workspace.h"

namespace host {

// Zelto.ini [Host]. Missing file or keys give the defaults.
struct HostSettings {
  bool m_bLegacyOs = false;            // LegacyOs=1: export writes straight into the folder
  std::string m_strElevationLauncher;  // ElevationLauncher: program put before the helper
  std::string m_strProgramsDir;        // ProgramsDir: where the helper lies; empty = default
};
HostSettings ReadHostSettings(const Workspace& ws);

// AntCorrCfg.ini [UpdateServer].
struct ModuleSettings {
  std::string m_strBaseUrl;   // scheme, host and optional port
  std::string m_strUser;
  std::string m_strPassword;  // never logged, printed, put in a URL or on a command line
  std::string m_strCaBundle;  // CA file for a private server; empty = the system's
};

// Reads the module settings. A missing file gives empty settings (true). A file that group
// or others may read or write is refused: false with *error saying which file and why (the
// credentials would be exposed). An unreadable file also gives false.
bool ReadModuleSettings(const Workspace& ws, ModuleSettings* out, std::string* error);

// Writes the module settings file with mode 0600. False with *error on failure.
bool WriteModuleSettings(const Workspace& ws, const ModuleSettings& settings, std::string* error);

}  // namespace host
