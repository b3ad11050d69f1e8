#include "cli/UpdateProgram.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "platform/Process.h"
#include "platform/Translate.h"

namespace cli {

namespace {

// Runs antcorrcfg-update in place of this program; returns only when it cannot, after saying
// why in one line.
void ReplaceWithUpdateProgram(const std::string& command, char** argv) {
  const std::string dir = platform::ExecutableDir();
  const std::string program = (dir.empty() ? std::string(".") : dir) + "/" + kUpdateProgram;
  std::vector<std::string> args = {program};
  for (char** arg = argv + 1; *arg != nullptr; ++arg) args.emplace_back(*arg);
  const platform::Result<> replaced = platform::ReplaceProcess(args);
  std::fprintf(stderr, "antcorrcfg: %s\n",
               platform::Tr("%1: cannot start the program of the update commands: %2", command,
                            replaced.ok() ? program : replaced.message())
                   .c_str());
}

}  // namespace

void AddUpdateProgramCommands(CLI::App& app, char** argv) {
  const char* commands[][2] = {
      {"check-updates", kCheckUpdatesSummary},
      {"update", kUpdateSummary},
  };
  for (const auto& [name, summary] : commands) {
    CLI::App* cmd = app.add_subcommand(name, summary);
    // Its arguments, --help among them, are for antcorrcfg-update alone: it takes over before
    // the parser reads them.
    cmd->preparse_callback([name = std::string(name), argv](std::size_t) {
      ReplaceWithUpdateProgram(name, argv);
      throw CLI::RuntimeError(kExitFailed);
    });
  }
}

}  // namespace cli
