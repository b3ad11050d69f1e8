// The main window's two import commands, each choose, ask, apply, save, tell: one flow over a
// small table per kind of file (the file dialog, the engine's reader, check, comparison and
// apply, the window's texts, the order the table is left in).
//
// The flow: the file dialog (the path chosen is kept in st, empty when cancelled); the file is
// read once, so that the question's details say what it would change (DiffSummaryLines) and
// the import applies exactly what was shown; a file that cannot be read is asked about without
// details. A file the engine's check refuses is told at once with the stop icon (the reason in
// the text, its warnings in the details), without the question, and nothing changes. After OK,
// a file that could not be read is told with the stop icon; else it is applied and saved, the
// outcome told (finished; finished but the version file not written; not saved; the file's
// warnings in the details), the antenna table put in the kind's order and refill called. Gives
// the report, with status kCancelled when the user stopped at the dialog or the question;
// fails with kRefused, kUnreadable or kNotSaved (the message says why).
#pragma once

#include <functional>

#include "host/FileDialog.h"
#include "host/MessageBox.h"
#include "importpcv/ImportResult.h"
#include "importpcv/ImportState.h"
#include "model/AntCorrState.h"

namespace modulewindow {

// 32771, the phase-characteristic file (JSIM_ANT.001); the table is left in name order.
importpcv::ImportResult ImportJsim(model::AntCorrState& s, importpcv::ImportState& st,
                                   host::IFileDialog& dialog, host::IMessageBox& box,
                                   const std::function<void()>& refill = {});

// 32772, the antenna update file (Update.ini); the table is left in table order.
importpcv::ImportResult ImportUpdateIni(model::AntCorrState& s, importpcv::ImportState& st,
                                        host::IFileDialog& dialog, host::IMessageBox& box,
                                        const std::function<void()>& refill = {});

}  // namespace modulewindow
