// antcorrcfg-update: the update commands of antcorrcfg (check-updates, update). antcorrcfg
// hands them to this program beside it with its own arguments, so that only this program
// loads the transfer and XML libraries; it parses them as antcorrcfg would.
#include <CLI/CLI.hpp>
#include <csignal>

#include "cli/CliContext.h"
#include "cli/CommandLine.h"
#include "platform/Translate.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails and is reported
  platform::SelectMessageLocale();
  cli::CliContext ctx;
  CLI::App app{"The update commands of antcorrcfg, which runs them in this program.", "antcorrcfg"};
  cli::SetUpCommandLine(app, ctx);
  cli::AddCheckUpdatesCommand(app, ctx);
  cli::AddUpdateCommand(app, ctx);
  return cli::RunCommandLine(app, ctx, argc, argv);
}
