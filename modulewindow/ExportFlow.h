// The window's export: asks before it, runs the engine's export and tells how it ended, with
// the system's texts and icons. The window runs the engine's part on a worker thread, between
// AskExport and TellExport; RunExport is the three in one, on the calling thread.
#pragma once

#include <optional>

#include "exportpcv/ExportCommand.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"

namespace modulewindow {

using ExportResult = platform::Result<exportpcv::ExportDone, exportpcv::ExportCode>;

// Before the export: without any antenna that carries a phase table says so (kNoData), asks
// nothing; otherwise asks whether to export (cancel: kCancelled, nothing written). Empty when the
// export is to run; else the result it ends with.
std::optional<ExportResult> AskExport(const model::AntCorrState& s, host::IMessageBox& mb);

// After the engine's export: the finished message with the warnings in its details, or the stop
// message of the failure.
void TellExport(const ExportResult& r, const model::AntCorrState& s, host::IMessageBox& mb);

// AskExport, the engine's export with progress, TellExport. Gives the engine's result.
ExportResult RunExport(model::AntCorrState& s, host::IMessageBox& mb, host::IProgress& progress);

}  // namespace modulewindow
