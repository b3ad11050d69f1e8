// Gathering the installed versions that the update dialogs compare with the catalogue.
#pragma once

#include <string>

#include "model/AntCorrState.h"

namespace update {

// Reads the installed versions anew and returns the first:
//  - the version of the configuration product from the workspace's
//    registry (CUninstallInfo), empty when it is not installed or the registry cannot be read;
//  - the version of slot 5 from receiver.ini [RxDatabaseInfo] Version and of slot 6 from the
//    vendor antenna.ini [AntDatabaseInfo] Version (the paths that InitConfigPaths formed in
//    main), each cut at its first capital J and to 14 characters. A missing file, section or
//    value, or one that begins with "?", leaves the slot as it was.
// Shows nothing.
std::string GetInstalledVersions(model::AntCorrState& main);

}  // namespace update
