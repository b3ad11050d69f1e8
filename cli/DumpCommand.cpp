// dump: the tables of the workspace as one JSON object.
#include <cstdio>

#include "cli/CliContext.h"
#include "cli/core/RecordJson.h"

namespace cli {

void AddDumpCommand(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("dump", "write the antenna tables as one JSON object")->callback([&ctx] {
    if (!ctx.OpenWorkspace()) return;
    // Texts that are not valid CP932 were already replaced by U+FFFD, so dump() cannot throw.
    const std::string text = TablesToJson(ctx.m_state).dump(1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  });
}

}  // namespace cli
