// antcorrcfg: the command-line front end of the antenna data module.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/CliContext.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails and is reported
  cli::CliContext ctx;
  CLI::App app{
      "Maintains the GNSS antenna data of a workspace: names, measurement positions and "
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
  cli::AddUpdateCommand(app, ctx);
  cli::AddPlotCommand(app, ctx);
  cli::AddDiffCommand(app, ctx);
  cli::AddAntexCommands(app, ctx);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      app.exit(e);
      return cli::kExitDone;
    }
    // Without a command CLI11 only says that one is required; name what was typed instead
    // and the words that would have been understood.
    if (app.get_subcommands().empty()) {
      std::string commands;
      for (const CLI::App* sub : app.get_subcommands(std::function<bool(CLI::App*)>{})) {
        commands += (commands.empty() ? "" : ", ") + sub->get_name();
      }
      const std::vector<std::string> words = app.remaining();
      std::string what = "a command is required";
      if (!words.empty()) {
        what = (words.front().starts_with('-') ? "unknown option '" : "unknown command '") +
               words.front() + "'";
      }
      std::fprintf(stderr,
                   "antcorrcfg: %s; the commands are: %s\nRun 'antcorrcfg --help' for what they "
                   "do.\n",
                   what.c_str(), commands.c_str());
      return cli::kExitUsage;
    }
    std::fprintf(stderr, "antcorrcfg: %s\nRun 'antcorrcfg --help' for the commands.\n", e.what());
    return cli::kExitUsage;
  }
  return ctx.m_nExit;
}
