/*
 * Opens the workspace for an import and reports how it went, with warnings on stderr and the
 * summary on stdout.
 */
#include "cli/ImportOutput.h"

#include <cstdio>

namespace cli {

void ReportImport(CliContext& ctx, const importpcv::ImportResult& r, const std::string& path,
                  bool updateFile, importpcv::ImportMode mode) {
  // An unreadable file has no report worth printing. Other failures carry theirs inside the error,
  // so the warnings and summary still appear before the failure line.
  if (!r && r.error().code.where == importpcv::ImportError::kUnreadable) {
    ctx.Fail("nothing imported: " + r.message());
    return;
  }
  const importpcv::ImportReport& read = r ? *r : r.error().code.read;
  for (const std::string& w : importpcv::ShownWarnings(read.warnings))
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
  std::printf("%s: %s\n", path.c_str(), read.Summary(updateFile).c_str());
  if (mode == importpcv::ImportMode::kDryRun) std::printf("dry run: nothing was saved\n");
  // Tables left with nothing unsaved were saved; then only the version file failed.
  if (!r)
    ctx.Fail(ctx.m_state.m_dwDirty == 0 ? r.message()
                                        : "the imported data were not saved: " + r.message());
}

// A dry run takes no lock, so it need not wait for another program.
bool OpenForImport(CliContext& ctx, importpcv::ImportMode mode) {
  return mode == importpcv::ImportMode::kDryRun ? ctx.OpenWorkspace()
                                                : ctx.OpenWorkspaceForChange();
}

}  // namespace cli
