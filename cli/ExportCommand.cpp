// export: the silent PCV export of the workspace into the office software's custom folder.
#include "exportpcv/ExportCommand.h"

#include <cstdio>
#include <string>

#include "cli/CliContext.h"
#include "host/Progress.h"
#include "model/ConfigFolders.h"
#include "platform/Translate.h"

namespace cli {

namespace {

int CountRegistered(const model::AntCorrState& s) {
  int n = 0;
  for (const model::AntennaRecord& a : s.antennas) n += a.pcvRegistered == 1 ? 1 : 0;
  return n;
}

}  // namespace

void AddExportCommand(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("export",
                     "write antenna.ini, the PCV table files and the vendor's table files into the "
                     "office software's custom folder (exit 0 only when the export finished)")
      ->callback([&ctx] {
        if (!ctx.OpenWorkspaceForChange()) return;
        model::AntCorrState& s = ctx.state;
        // The bar goes to standard error and only to a terminal, so stdout stays the result.
        host::TerminalProgress progress(stderr);
        const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> result =
            exportpcv::ExportPcv(s, progress);
        if (result.ok() && result->outcome == exportpcv::ExportOutcome::kCancelled) {
          ctx.Fail(
              platform::Tr("export: cancelled, nothing was written"));  // silent: nobody is asked
          return;
        }
        if (result.ok()) {
          std::printf("%s\n", platform::Tr("export finished: %1 antennas (%2 with PCV tables) "
                                           "written to %3",
                                           std::to_string(s.antennas.size()),
                                           std::to_string(CountRegistered(s)), s.customDir)
                                  .c_str());
          // One line per antenna or file, so that a long list can be read and grepped.
          for (const std::string& w : result->warnings)
            std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
          return;
        }
        const std::string& detail = result.message();
        // The export's own words after what the command says, when it has any.
        const auto withDetail = [&detail](const std::string& text) {
          return detail.empty() ? text : platform::Tr("%1: %2", text, detail);
        };
        switch (result.code()) {
          case exportpcv::ExportCode::kNoData:
            ctx.Fail(
                platform::Tr("export: nothing to export, no antenna carries a PCV table of the "
                             "imported phase-characteristic data"));
            break;
          case exportpcv::ExportCode::kNotStarted:
            ctx.Fail(
                withDetail(platform::Tr("export interrupted: the file-mover helper could "
                                        "not be started, nothing reached %1",
                                        s.customDir)));
            break;
          case exportpcv::ExportCode::kFailed:
            ctx.Fail(withDetail(
                platform::Tr("export failed: the files did not all reach %1", s.customDir)));
            break;
          case exportpcv::ExportCode::kNotInstalled: {
            // The software may well be there with only its folders unusable (a custom-folder
            // value too long to use); "not installed" would send the user looking elsewhere.
            bool bFound = false;
            model::DescribeConfigFolders(s, &bFound);
            if (bFound) {
              ctx.Fail(
                  platform::Tr("export: the office software's folders cannot be used: %1", detail));
            } else {
              ctx.Fail(platform::Tr("export: the office software is not installed (%1)", detail));
            }
            break;
          }
          default:
            ctx.Fail(withDetail(platform::Tr("export ended with the unknown result %1",
                                             std::to_string(static_cast<int>(result.code())))));
            break;
        }
      });
}

}  // namespace cli
