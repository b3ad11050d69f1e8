// The import's own members of the main window: the files last chosen for the two imports.
#pragma once

#include <string>

namespace importpcv {

struct ImportState {
  std::string pcvFilePath;    // the JSIM_ANT.001 file chosen last
  std::string updateIniPath;  // the Update.ini file chosen last
};

}  // namespace importpcv
