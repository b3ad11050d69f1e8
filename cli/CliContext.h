// What every command of the command-line front end shares: the workspace root option, the
// module state of that workspace and the console message box. Commands add themselves to the
// CLI11 application through one Add…Commands function per file, called from main.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "host/MessageBox.h"
#include "model/AntCorrState.h"

namespace cli {

// Exit codes of the front end.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliContext {
  std::string m_strRootOption;  // --root, empty when not given
  model::AntCorrState m_state;
  host::ConsoleMessageBox m_messageBox;
  int m_nExit = kExitDone;

  // The workspace root: --root, else ZELTO_ROOT, else the XDG default.
  std::string Root() const;
  // Opens the workspace as the main window does: finds the vendor folders and loads the
  // working store. Prints one line naming the store and returns false when it cannot be
  // loaded.
  bool OpenWorkspace();
  // Prints "antcorrcfg: <line>" on stderr and sets the exit code to 1.
  void Fail(const std::string& line);
};

// The command files.
void AddWorkspaceCommands(CLI::App& app, CliContext& ctx);
void AddTableCommands(CLI::App& app, CliContext& ctx);
void AddDumpCommand(CLI::App& app, CliContext& ctx);
void AddImportCommands(CLI::App& app, CliContext& ctx);
void AddExportCommand(CLI::App& app, CliContext& ctx);
void AddCheckUpdatesCommand(CLI::App& app, CliContext& ctx);

}  // namespace cli
