// import-jsim, import-update: the silent imports of a phase-characteristic file and of an
// antenna update file into the workspace's antenna store.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "import/ImportState.h"
#include "import/JsimImport.h"
#include "import/UpdateIniImport.h"

namespace cli {

namespace {

// Prints what an import did: warnings on stderr, the summary on stdout, or one line saying why
// it failed (exit 1).
void Report(CliContext& ctx, const importpcv::ImportResult& r, const std::string& path,
            bool updateFile) {
  if (!r && r.error().code.where == importpcv::ImportError::kUnreadable) {
    ctx.Fail("nothing imported: " + r.message());
    return;
  }
  const importpcv::ImportReport& read = r ? *r : r.error().code.read;
  for (const std::string& w : read.warnings)
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
  std::printf("%s: %s\n", path.c_str(), read.Summary(updateFile).c_str());
  // Tables left with nothing unsaved were saved; then only the version file failed.
  if (!r)
    ctx.Fail(ctx.m_state.m_dwDirty == 0 ? r.message()
                                        : "the imported data were not saved: " + r.message());
}

}  // namespace

void AddImportCommands(CLI::App& app, CliContext& ctx) {
  auto jsimFile = std::make_shared<std::string>();
  auto* jsim = app.add_subcommand(
      "import-jsim",
      "import a phase-characteristic file (JSIM_ANT.001): its entries, links and the antennas "
      "they give, then save (exit 1 when the file cannot be read)");
  jsim->add_option("FILE", *jsimFile, "the JSIM_ANT.001 file")->required();
  jsim->callback([&ctx, jsimFile] {
    if (!ctx.OpenWorkspaceForChange()) return;
    importpcv::ImportState st;
    const importpcv::ImportResult r = importpcv::ImportJsimSilent(ctx.m_state, st, *jsimFile);
    Report(ctx, r, *jsimFile, false);
  });

  auto updateFile = std::make_shared<std::string>();
  auto* update = app.add_subcommand(
      "import-update",
      "import an antenna update file (Update.ini): new and changed antennas, then save (exit 1 "
      "when the file cannot be read)");
  update->add_option("FILE", *updateFile, "the Update.ini file")->required();
  update->callback([&ctx, updateFile] {
    if (!ctx.OpenWorkspaceForChange()) return;
    importpcv::ImportState st;
    const importpcv::ImportResult r =
        importpcv::ImportUpdateIniSilent(ctx.m_state, st, *updateFile);
    Report(ctx, r, *updateFile, true);
  });
}

}  // namespace cli
