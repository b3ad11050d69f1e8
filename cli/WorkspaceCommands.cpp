// init-workspace: a demo workspace from the data folder.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "cli/CliContext.h"
#include "cli/core/WorkspaceSetup.h"
#include "model/AntennaStore.h"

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
      ctx.Fail("init-workspace failed: " + r.message());
      return;
    }
    // A first open records the custom folder in the registry and writes the version file.
    if (!ctx.OpenWorkspaceForChange()) return;
    std::printf("workspace created at %s: %zu antennas\n", root.c_str(), ctx.state.antennas.size());
  });
}

}  // namespace cli
