// The message box that ends an interactive import once its file was read: finished, finished
// with the version file left unwritten, or the antenna data not saved; with the file's warnings.
#pragma once

#include "host/MessageBox.h"
#include "import/ImportResult.h"
#include "model/AntCorrState.h"

namespace importpcv {

// Shows the outcome of the save that followed the read: r finished, or failed with kNotSaved.
// When the save failed after its commit (nothing left unsaved, only the version file not
// written), the data were saved, and the box says so instead of claiming that they were not.
// The report's warnings follow the message after an empty line, as ShownWarnings gives them.
void ShowImportOutcome(const model::AntCorrState& s, const ImportResult& r, host::IMessageBox& box);

}  // namespace importpcv
