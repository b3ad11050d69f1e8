// The vendor antenna-data installer library, as far as the module's entry needs it: before the
// module's window opens it makes sure the working antenna store is installed.
#pragma once

#include "host/MessageBox.h"
#include "host/Workspace.h"

namespace host {

// Makes sure the working store (CommonData/GpsAntenna.mdb) exists, copying the pristine one
// (SystemData/SysJkn/GpsAntenna.mdb) in when it is missing. Returns 1 when the working store is
// there afterwards; 0 after telling the user why through mb (stop icon) when neither store
// exists or the copy failed.
int GnssAntennaInstall(const Workspace& ws, IMessageBox& mb);

}  // namespace host
