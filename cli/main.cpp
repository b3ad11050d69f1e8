// antcorrcfg: the command-line front end of the antenna data module.
#include <CLI/CLI.hpp>
#include <csignal>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "cli/UpdateProgram.h"
#include "platform/Translate.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails and is reported
  platform::SelectMessageLocale();
  cli::CliContext ctx;
  CLI::App app{
      "Maintains the GNSS antenna data of a workspace: names, measurement positions and "
      "phase-centre corrections.",
      "antcorrcfg"};
  cli::SetUpCommandLine(app, ctx);

  cli::AddWorkspaceCommands(app, ctx);
  cli::AddTableCommands(app, ctx);
  cli::AddDumpCommand(app, ctx);
  cli::AddImportCommands(app, ctx);
  cli::AddExportCommand(app, ctx);
  // check-updates and update, run by antcorrcfg-update.
  cli::AddUpdateProgramCommands(app, argv);
  cli::AddPlotCommand(app, ctx);
  cli::AddDiffCommand(app, ctx);
  cli::AddAntexCommands(app, ctx);
  cli::AddHistoryCommands(app, ctx);

  return cli::RunCommandLine(app, ctx, argc, argv);
}
