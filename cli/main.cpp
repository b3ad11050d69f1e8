// antcorrcfg: the command-line front end of the antenna data module.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "cli/CliContext.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails and is reported
  cli::CliContext ctx;
  CLI::App app{"Maintains the GNSS antenna data of a workspace: names, measurement positions and "
               "phase-centre corrections.",
               "antcorrcfg"};
  app.option_defaults()->always_capture_default(false);
  app.add_option("--root", ctx.m_strRootOption,
                 "workspace root (default: $ZELTO_ROOT, else $XDG_DATA_HOME/zelto)");
  app.require_subcommand(1);
  // --root is accepted after the command as well.
  app.fallthrough();

  cli::AddWorkspaceCommands(app, ctx);
  cli::AddTableCommands(app, ctx);
  cli::AddDumpCommand(app, ctx);
  cli::AddImportCommands(app, ctx);
  cli::AddExportCommand(app, ctx);
  cli::AddCheckUpdatesCommand(app, ctx);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      app.exit(e);
      return cli::kExitDone;
    }
    std::fprintf(stderr, "antcorrcfg: %s\nRun 'antcorrcfg --help' for the commands.\n", e.what());
    return cli::kExitUsage;
  }
  return ctx.m_nExit;
}
