// What every import command shares: how it opens the workspace (a dry run as the read-only
// commands do) and how it prints what the import did.
#pragma once

#include <string>

#include "cli/CliContext.h"
#include "importpcv/ImportResult.h"

namespace cli {

// A dry run opens the workspace as the read-only commands do: no lock, nothing written, so that
// it also works where the workspace cannot be written; a saving import holds the lock.
bool OpenForImport(CliContext& ctx, importpcv::ImportMode mode);

// Notes the saving import of path as command for the history entry its save records (its
// name, size and SHA-256 as they are now); a dry run notes nothing.
void NoteImport(CliContext& ctx, importpcv::ImportMode mode, const char* command,
                const std::string& path);

// Prints what an import did: warnings on stderr, the summary on stdout (and, for a dry run, that
// nothing was saved), or one line saying why it failed (exit 1). A refused file gives its
// warnings and the line saying why, exit 1; its dry run the summary of the merge in memory as
// well, and the same line and exit code. updateFile chooses the summary's wording for an
// antenna update file.
void ReportImport(CliContext& ctx, const importpcv::ImportResult& r, const std::string& path,
                  bool updateFile, importpcv::ImportMode mode);

}  // namespace cli
