// The vendor antenna-data installer library, as far as the module's entry needs it: before the
// module's window opens it makes sure the working antenna store is installed.
#pragma once

#include "host/Workspace.h"
#include "platform/Result.h"

namespace host {

// Makes sure the working store (CommonData/GpsAntenna.mdb) exists, copying the pristine one
// (SystemData/SysJkn/GpsAntenna.mdb) in when it is missing. Succeeds when the working store is
// there afterwards; fails, with what the user must be told (the entry shows it with the stop
// icon), when neither store exists or the copy failed.
platform::Result<> GnssAntennaInstall(const Workspace& ws);

}  // namespace host
