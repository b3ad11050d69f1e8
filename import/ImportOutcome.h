// The message box that ends an interactive import once its file was read: finished, finished
// with the version file left unwritten, or the antenna data not saved; with the file's warnings.
#pragma once

#include <string>

#include "host/MessageBox.h"
#include "import/ImportResult.h"
#include "model/AntCorrState.h"

namespace importpcv {

// Shows the outcome of the save that followed the read: r finished, or failed with kNotSaved.
// When the save failed after its commit (nothing left unsaved, only the version file not
// written), the data were saved, and the box says so instead of claiming that they were not.
// The box's text is the outcome alone; the report's warnings, as ShownWarnings gives them (one a
// line), are its details. A file read without a warning gives a box without details.
void ShowImportOutcome(const model::AntCorrState& s, const ImportResult& r, host::IMessageBox& box);

// The details of a question or an outcome box: the warnings as ShownWarnings gives them, one a
// line; empty when there is none.
std::string WarningDetails(const std::vector<ImportWarning>& warnings);

}  // namespace importpcv
