// Creating a demo workspace from the seed in data/.
#pragma once

#include <string>

#include "platform/Result.h"

namespace cli {

// The data folder: share/antcorrcfg/data beside the installed programs, else the source
// tree's data/ for a build tree. Empty when neither exists.
std::string FindDataDir();

// Creates the workspace at root from dataDir: the folders, the host and module settings
// (AntCorrCfg.ini private, mode 0600), registry.reg with absolute paths, the vendor's files,
// the pristine store built from the seed and the working store copied from it. A root that
// already holds files is refused unless force, which replaces the seeded files (other files
// stay). Fails with a message saying what could not be made and why.
platform::Result<> InitWorkspace(const std::string& root, const std::string& dataDir, bool force);

}  // namespace cli
