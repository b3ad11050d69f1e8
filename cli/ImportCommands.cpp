// import-jsim, import-update: the silent imports of a phase-characteristic file and of an
// antenna update file into the workspace's antenna store.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "cli/ImportOutput.h"
#include "importpcv/ImportResult.h"
#include "importpcv/ImportState.h"
#include "importpcv/JsimImport.h"
#include "importpcv/UpdateIniImport.h"
#include "model/ChangeNote.h"

namespace cli {

namespace {

// The one place where the flag becomes a mode; opening, noting, importing and reporting all get
// this same value, so a dry run cannot turn into a saving one halfway.
importpcv::ImportMode ModeOf(bool dryRun) {
  return dryRun ? importpcv::ImportMode::kDryRun : importpcv::ImportMode::kSave;
}

constexpr const char* kDryRunHelp =
    "read and merge in memory only: print the same summary and warnings, save nothing and "
    "write no file; the exit code is the import's (1 for a file it refuses)";

}  // namespace

// Both commands follow the same steps: open, note, import, report. The file name and flag are held
// by shared pointers because the callbacks read them after this function has returned.
void AddImportCommands(CLI::App& app, CliContext& ctx) {
  auto jsimFile = std::make_shared<std::string>();
  auto jsimDryRun = std::make_shared<bool>(false);
  auto* jsim = app.add_subcommand(
      "import-jsim",
      "import a phase-characteristic file (JSIM_ANT.001): its entries, links and the antennas "
      "they give, then save (exit 1, changing nothing, when the file cannot be read, holds no "
      "entry, or its reading stops at a line over 127 characters before entries that follow)");
  jsim->add_option("FILE", *jsimFile, "the JSIM_ANT.001 file")->required();
  jsim->add_flag("--dry-run", *jsimDryRun, kDryRunHelp);
  jsim->callback([&ctx, jsimFile, jsimDryRun] {
    const importpcv::ImportMode mode = ModeOf(*jsimDryRun);
    if (!OpenForImport(ctx, mode)) return;
    // Must come before the import: the import saves by itself, and the history entry of that save
    // takes its command and file from this note.
    NoteImport(ctx, mode, "import-jsim", *jsimFile);
    // A fresh state for the run, so nothing is carried over from another import.
    importpcv::ImportState st;
    const importpcv::ImportResult r = importpcv::ImportJsimSilent(ctx.state, st, *jsimFile, mode);
    // The false chooses the summary's wording for a file that is not an antenna update file;
    // import-update passes true.
    ReportImport(ctx, r, *jsimFile, false, mode);
  });

  auto updateFile = std::make_shared<std::string>();
  auto updateDryRun = std::make_shared<bool>(false);
  auto* update = app.add_subcommand(
      "import-update",
      "import an antenna update file (Update.ini): new and changed antennas, then save (exit 1, "
      "changing nothing, when the file cannot be read or holds neither its version nor an "
      "antenna section)");
  update->add_option("FILE", *updateFile, "the Update.ini file")->required();
  update->add_flag("--dry-run", *updateDryRun, kDryRunHelp);
  update->callback([&ctx, updateFile, updateDryRun] {
    const importpcv::ImportMode mode = ModeOf(*updateDryRun);
    if (!OpenForImport(ctx, mode)) return;
    NoteImport(ctx, mode, "import-update", *updateFile);
    importpcv::ImportState st;
    // Failure is not tested here: ReportImport takes the result as it is, prints the warnings and
    // sets the exit code.
    const importpcv::ImportResult r =
        importpcv::ImportUpdateIniSilent(ctx.state, st, *updateFile, mode);
    ReportImport(ctx, r, *updateFile, true, mode);
  });
}

}  // namespace cli
