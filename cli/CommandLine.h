// The command line as antcorrcfg and antcorrcfg-update parse it: the program is named
// antcorrcfg in both, takes --root before or after its one command, and answers a line it
// cannot parse in the same words.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace cli {

// Gives app the workspace root option (stored in ctx) and requires exactly one command; the
// commands are added afterwards.
void SetUpCommandLine(CLI::App& app, CliContext& ctx);

// Parses argv with app, which runs the command it names, and returns the program's exit code:
// the command's, 0 for a help, 2 for a line that names no command or cannot be parsed (with the
// commands named on stderr).
int RunCommandLine(CLI::App& app, const CliContext& ctx, int argc, char** argv);

}  // namespace cli
