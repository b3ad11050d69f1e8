// export-antex, import-antex: the phase-characteristic entries as an ANTEX 1.4 file, and the
// receiver-antenna calibrations of an ANTEX file as phase-characteristic entries.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliContext.h"
#include "cli/ImportOutput.h"
#include "exportpcv/AntexWriter.h"
#include "importpcv/AntexImport.h"
#include "importpcv/ImportResult.h"
#include "model/AntennaStore.h"
#include "model/CalibrationStore.h"
#include "platform/Translate.h"

namespace cli {

// Registers two subcommands whose work runs later, from their callbacks, when the command line is
// parsed. The parsed values live in shared pointers that the callbacks copy, so they outlast this
// function, while ctx is held by reference and must outlive the parse. The export opens the
// workspace without its lock, gathers the kept calibrations and writes one file from them and the
// loaded state. The import derives one mode from --dry-run and hands it to the opening, the note,
// the merge and the report, so that all four agree on whether anything is saved.
void AddAntexCommands(CLI::App& app, CliContext& ctx) {
  auto outFile = std::make_shared<std::string>();
  auto* out = app.add_subcommand(
      "export-antex",
      "write the phase-characteristic entries as an ANTEX 1.4 file (G01/G02 offsets and NOAZI "
      "variations, mm; an entry whose calibration import-antex kept whole as it was read), "
      "warning of what the file cannot say of an entry; changes nothing in the workspace (exit 1 "
      "when nothing was written)");
  out->add_option("FILE", *outFile, "the ANTEX file to write (replaced whole)")->required();
  out->callback([&ctx, outFile] {
    if (!ctx.OpenWorkspace()) return;
    // The calibrations kept whole are written as they were read; without them (a store that
    // cannot give them) the entries are written as the tables hold them, with a warning.
    std::vector<model::KeptCalibration> kept;
    // A failed read leaves kept empty and is only warned of: it does not go through ctx.Fail, so
    // the exit code stays 0 if the writing succeeds.
    if (platform::Result<std::vector<model::KeptCalibration>> read =
            model::ReadKeptCalibrations(model::WorkingStorePath(ctx.state.ws));
        read) {
      kept = std::move(read.value());
    } else {
      std::fprintf(
          stderr, "antcorrcfg: warning: %s\n",
          platform::Tr("%1; the entries are written as the tables hold them", read.message())
              .c_str());
    }
    const platform::Result<exportpcv::AntexExport> written =
        exportpcv::WriteAntexFile(*outFile, ctx.state, kept);
    // Returning here keeps the notes and the count from being read out of a result that holds no
    // export.
    if (!written) {
      ctx.Fail(written.message());
      return;
    }
    // What the file cannot say truly of its entries; the file is written all the same.
    for (const std::string& note : exportpcv::ShownNotes(written->notes))
      std::fprintf(stderr, "antcorrcfg: warning: %s\n", note.c_str());
    // One antenna has a message of its own, so that a translation can word singular and plural
    // separately; 0 takes the plural form, "0 antennas written".
    const std::string count =
        written->antennas == 1
            ? platform::Tr("1 antenna written")
            : platform::Tr("%1 antennas written", std::to_string(written->antennas));
    std::printf("%s: %s\n", outFile->c_str(), count.c_str());
  });

  auto inFile = std::make_shared<std::string>();
  auto names = std::make_shared<std::vector<std::string>>();
  auto dryRun = std::make_shared<bool>(false);
  auto* in = app.add_subcommand(
      "import-antex",
      "import the receiver-antenna calibrations of an ANTEX file as phase-characteristic "
      "entries (G01 as L1, G02 as L2, elevations 0 to 90 by 5), merged as import-jsim merges, "
      "keeping each calibration whole beside its entry, then save (exit 1 when the file cannot be "
      "read or holds no such calibration)");
  in->add_option("FILE", *inFile, "the ANTEX file")->required();
  in->add_option("NAME", *names,
                 "only the type means of these types (20-character names) and the individual "
                 "calibrations of these serial numbers (each then its type's entry)");
  in->add_flag("--dry-run", *dryRun,
               "read and merge in memory only: print the same summary and warnings, save "
               "nothing and write no file");
  in->callback([&ctx, inFile, names, dryRun] {
    // The flag is read inside the callback because it still holds its default false while the
    // command is being registered.
    const importpcv::ImportMode mode =
        *dryRun ? importpcv::ImportMode::kDryRun : importpcv::ImportMode::kSave;
    if (!OpenForImport(ctx, mode)) return;
    NoteImport(ctx, mode, "import-antex", *inFile);
    const importpcv::ImportResult r =
        importpcv::ImportAntexSilent(ctx.state, *inFile, *names, mode);
    ReportImport(ctx, r, *inFile, false, mode);
  });
}

}  // namespace cli
