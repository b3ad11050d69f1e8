// The update commands (check-updates, update) are the only commands that transfer: they run in
// a program of their own, antcorrcfg-update beside antcorrcfg, which alone links the transfer
// and XML libraries, so that every other command starts without loading them.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

inline constexpr const char* kUpdateProgram = "antcorrcfg-update";

// The summaries of the two commands, in both programs' help.
inline constexpr const char* kCheckUpdatesSummary =
    "fetch the update catalogue and show the installed and the latest versions side by side";
inline constexpr const char* kUpdateSummary =
    "the online data update: fetch the catalogue, download the phase-characteristic and "
    "antenna update files and check them as their imports do, reset the antenna data to the "
    "data as installed, import both files and export (exit 0 only when every step "
    "finished; a stop says what the update had already changed)";

// Adds check-updates and update to antcorrcfg's app, as they are listed in its help. As soon
// as the parser has recognised one of them as the command, antcorrcfg-update replaces this
// program with argv (the arguments as main received them), so that the options, help, output
// and exit code are that program's. When it cannot be started: one line naming it, exit 1.
void AddUpdateProgramCommands(CLI::App& app, char** argv);

}  // namespace cli
