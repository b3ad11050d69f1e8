#include "cli/ImportOutput.h"

#include <cstdio>

#include "model/ChangeNote.h"
#include "platform/Translate.h"

namespace cli {

void ReportImport(CliContext& ctx, const importpcv::ImportResult& r, const std::string& path,
                  bool updateFile, importpcv::ImportMode mode) {
  if (!r && r.error().code.where == importpcv::ImportError::kUnreadable) {
    ctx.Fail(platform::Tr("nothing imported: %1", r.message()));
    return;
  }
  const bool refused = !r && r.error().code.where == importpcv::ImportError::kRefused;
  const bool dryRun = mode == importpcv::ImportMode::kDryRun;
  const importpcv::ImportReport& read = r ? *r : r.error().code.read;
  for (const std::string& w : importpcv::ShownWarnings(read.warnings))
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
  // A refused file was not merged, so there is nothing to sum up; a dry run merged it in
  // memory all the same and shows what that gave, then fails as the import does.
  if (!refused || dryRun) std::printf("%s: %s\n", path.c_str(), read.Summary(updateFile).c_str());
  if (dryRun) std::printf("%s\n", platform::Tr("dry run: nothing was saved").c_str());
  if (refused) {
    ctx.Fail(platform::Tr("nothing imported: %1", r.message()));
    return;
  }
  // Tables left with nothing unsaved were saved; then only the version file failed.
  if (!r)
    ctx.Fail(ctx.state.dirty == 0
                 ? r.message()
                 : platform::Tr("the imported data were not saved: %1", r.message()));
}

// A dry run takes no lock, so it need not wait for another program.
bool OpenForImport(CliContext& ctx, importpcv::ImportMode mode) {
  return mode == importpcv::ImportMode::kDryRun ? ctx.OpenWorkspace()
                                                : ctx.OpenWorkspaceForChange();
}

void NoteImport(CliContext& ctx, importpcv::ImportMode mode, const char* command,
                const std::string& path) {
  if (mode == importpcv::ImportMode::kDryRun) return;
  ctx.state.changeNotes.push_back(model::NoteFileChange(command, path));
}

}  // namespace cli
