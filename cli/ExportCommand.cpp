// export: the silent PCV export of the workspace into the office software's custom folder.
#include "exportpcv/ExportCommand.h"

#include <cstdio>

#include "cli/CliContext.h"
#include "host/Progress.h"
#include "model/ConfigFolders.h"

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
          ctx.Fail("export: cancelled, nothing was written");  // silent: nobody is asked
          return;
        }
        if (result.ok()) {
          std::printf("export finished: %zu antennas (%d with PCV tables) written to %s\n",
                      s.antennas.size(), CountRegistered(s), s.customDir);
          // One line per antenna or file, so that a long list can be read and grepped.
          for (const std::string& w : result->warnings)
            std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
          return;
        }
        const std::string& detail = result.message();
        const std::string why = detail.empty() ? std::string() : ": " + detail;
        switch (result.code()) {
          case exportpcv::ExportCode::kNoData:
            ctx.Fail(
                "export: nothing to export, no antenna carries a PCV table of the imported "
                "phase-characteristic data");
            break;
          case exportpcv::ExportCode::kNotStarted:
            ctx.Fail(
                "export interrupted: the file-mover helper could not be started, nothing "
                "reached " +
                std::string(s.customDir) + why);
            break;
          case exportpcv::ExportCode::kFailed:
            ctx.Fail("export failed: the files did not all reach " + std::string(s.customDir) +
                     why);
            break;
          case exportpcv::ExportCode::kNotInstalled: {
            // The software may well be there with only its folders unusable (a custom-folder
            // value too long to use); "not installed" would send the user looking elsewhere.
            bool bFound = false;
            model::DescribeConfigFolders(s, &bFound);
            if (bFound) {
              ctx.Fail("export: the office software's folders cannot be used: " + detail);
            } else {
              ctx.Fail("export: the office software is not installed (" + detail + ")");
            }
            break;
          }
          default:
            ctx.Fail("export ended with the unknown result " +
                     std::to_string(static_cast<int>(result.code())) + why);
            break;
        }
      });
}

}  // namespace cli
