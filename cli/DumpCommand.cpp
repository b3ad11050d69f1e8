// dump: the tables of the workspace as one JSON object.
#include <cstdio>

#include "cli/CliContext.h"
#include "cli/core/RecordJson.h"

namespace cli {

void AddDumpCommand(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("dump", "write the antenna tables as one JSON object")->callback([&ctx] {
    if (!ctx.OpenWorkspace()) return;
    // Texts that are not valid CP932 were already replaced by U+FFFD, so dump() cannot throw.
    if (platform::Result<> written = WriteTablesJson(ctx.state, stdout); !written) {
      ctx.Fail("dump: " + written.message());
    }
  });
}

}  // namespace cli
