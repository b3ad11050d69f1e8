// What every command of the command-line front end shares: the workspace root option, the
// module state of that workspace and the console message box. Commands add themselves to the
// CLI11 application through one Add…Commands function per file, called from main.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/MessageBox.h"
#include "host/WorkspaceLock.h"
#include "model/AntCorrState.h"

namespace cli {

// Exit codes of the front end.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// How long a changing command waits for the workspace lock: ANTCORRCFG_LOCK_WAIT_MS when set
// to a whole number of milliseconds, else host::WorkspaceLock::kDefaultWaitMs.
int LockWaitMs();

struct CliContext {
  std::string rootOption;  // --root, empty when not given
  model::AntCorrState state;
  host::ConsoleMessageBox messageBox;
  host::WorkspaceLock lock;  // held by a changing command until the program ends
  int exit = kExitDone;

  // The workspace root: --root, else ZELTO_ROOT, else the XDG default.
  std::string Root() const;
  // For the read-only commands: finds the vendor folders and loads the working store without
  // writing anything in the workspace and without taking its lock. Prints one line naming the
  // store and returns false when it cannot be loaded.
  bool OpenWorkspace();
  // For the commands that change the workspace: takes its lock (LockWorkspace), then opens it as
  // the main window does (the version file is rewritten from the store, the antenna table
  // put in name order, as the window puts it after its load). False, with one line printed, when
  // the lock cannot be taken or the store not loaded.
  bool OpenWorkspaceForChange();
  // For restore: takes the lock and finds the vendor folders but does not load the working
  // store, which may be the damaged file the restore is to replace.
  bool OpenWorkspaceForRestore();
  // Takes the workspace lock, waiting LockWaitMs() for another program to finish; held until
  // the program ends. False, with one line printed (exit 1), when there is no workspace folder,
  // the workspace stays in use or its lock file cannot be used.
  bool LockWorkspace();
  // Prints "antcorrcfg: <line>" on stderr and sets the exit code to 1.
  void Fail(const std::string& line);

 private:
  bool FindWorkspace();
};

// The indexes of the antennas that a name typed by the user (in CP932) names: the exact name,
// else model and radome word by word, else the model alone. Empty when none fits; more than one
// when the name is ambiguous.
std::vector<size_t> NamedAntennas(const model::AntennaTables& tables, std::string_view cp932);

// The command files.
void AddWorkspaceCommands(CLI::App& app, CliContext& ctx);
void AddTableCommands(CLI::App& app, CliContext& ctx);
void AddDumpCommand(CLI::App& app, CliContext& ctx);
void AddImportCommands(CLI::App& app, CliContext& ctx);
void AddExportCommand(CLI::App& app, CliContext& ctx);
void AddCheckUpdatesCommand(CLI::App& app, CliContext& ctx);
void AddUpdateCommand(CLI::App& app, CliContext& ctx);
void AddPlotCommand(CLI::App& app, CliContext& ctx);
void AddDiffCommand(CLI::App& app, CliContext& ctx);
void AddAntexCommands(CLI::App& app, CliContext& ctx);
void AddHistoryCommands(CLI::App& app, CliContext& ctx);

}  // namespace cli
