// init-workspace: a demo workspace from the data folder.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/core/WorkspaceSetup.h"
#include "model/AntennaStore.h"
#include "platform/Translate.h"

namespace cli {

void AddWorkspaceCommands(CLI::App& app, CliContext& ctx) {
  auto* init = app.add_subcommand(
      "init-workspace", "create a demo workspace at the root (a missing or empty folder)");
  auto force = std::make_shared<bool>(false);
  init->add_flag("--force", *force, "seed a folder that already holds files");
  init->callback([&ctx, force] {
    const std::string root = ctx.Root();
    // Seeding over an existing workspace replaces its store: not while another program uses it.
    if (*force && std::filesystem::is_directory(root) && !ctx.LockWorkspace()) return;
    const platform::Result<> r = InitWorkspace(root, FindDataDir(), *force);
    if (!r) {
      ctx.Fail(platform::Tr("init-workspace failed: %1", r.message()));
      return;
    }
    // A first open records the custom folder in the registry and writes the version file.
    if (!ctx.OpenWorkspaceForChange()) return;
    std::printf("%s\n", platform::Tr("workspace created at %1: %2 antennas", root,
                                     std::to_string(ctx.state.antennas.size()))
                            .c_str());
  });
}

}  // namespace cli
