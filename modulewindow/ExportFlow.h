// The window's export: asks before it, runs the engine's export and tells how it ended, with
// the system's texts and icons.
#pragma once

#include "exportpcv/ExportCommand.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"

namespace modulewindow {

// Without any antenna that carries a phase table: says so (kNoData), asks nothing. Otherwise
// asks whether to export (cancel: kCancelled, nothing written), exports with progress and shows
// the finished message with the warnings in its details, or the stop message of the failure.
// Gives the engine's result.
platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> RunExport(model::AntCorrState& s,
                                                                         host::IMessageBox& mb,
                                                                         host::IProgress& progress);

}  // namespace modulewindow
