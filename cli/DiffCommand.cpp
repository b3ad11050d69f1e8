// diff: what importing a phase-characteristic file or an antenna update file would change in
// the installed data, read without taking the lock and without writing anything; with --plot
// the picture of one antenna's curves as installed and as the file would give them.
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "cli/DrawingStep.h"
#include "importpcv/AntennaEntryChange.h"
#include "importpcv/ImportDiff.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"
#include "plot/ComparisonArguments.h"
#include "plot/PlotArguments.h"

namespace cli {

namespace {

using importpcv::DiffChange;
using importpcv::DiffFileKind;
using importpcv::FieldChange;
using importpcv::FrequencyChange;
using importpcv::ImportDiff;

// Compares an import file with the loaded workspace, as text, as JSON or as a picture. The options
// are filled by the parse and read by the callback, which opens the workspace and then takes one
// of two paths: RunDiff when no antenna is named for drawing, RunDiffPlot otherwise. RunDiff gets
// the whole difference in one call and only formats it. RunDiffPlot builds the tables as they
// would be after the import, finds the antenna in them and passes both sides of its entry to the
// drawing step. Errors go through ctx.Fail, and warnings go to stderr without changing the exit
// code.
struct DiffOptions {
  std::string file;
  bool json = false;
  std::string plotName;  // --plot: the antenna to draw; empty for the comparison
  std::string png;
};

// Millimetres with two decimals; a negative zero reads as 0.00.
std::string Mm(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mm == 0 ? 0.0 : mm);
  return text;
}

// A change in millimetres with its sign, two decimals.
std::string SignedMm(double mm) {
  // The plus flag gives a rise its sign as well, so 0.3 reads +0.30, and no change reads +0.00.
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", mm == 0 ? 0.0 : mm);
  return text;
}

// Joins the names with a comma and a blank, in the order given: A and B give "A, B", and an empty
// list gives an empty text.
std::string Names(const std::vector<std::string>& names) {
  std::string all;
  for (size_t i = 0; i < names.size(); ++i) all += (i == 0 ? "" : ", ") + names[i];
  return all;
}

// "north 1.00 -> 1.30 (+0.30)", from a marked text with the axis in it.
std::string OffsetText(const char* axis, double before, double after, double change) {
  // The change is the caller's figure and is not worked out here from before and after. The axis
  // text is looked up for translation only at this point, which is why callers mark it with N_.
  return platform::Tr(axis, Mm(before), Mm(after), SignedMm(change));
}

// The offsets line is printed even when nothing moved, and then shows +0.00 for the three axes.
void PrintFrequency(const char* name, const FrequencyChange& f) {
  std::printf(
      "    %s\n",
      platform::Tr("%1 offsets (mm): %2, %3, %4", name,
                   OffsetText(N_("north %1 -> %2 (%3)"), f.before.north, f.after.north, f.north),
                   OffsetText(N_("east %1 -> %2 (%3)"), f.before.east, f.after.east, f.east),
                   OffsetText(N_("up %1 -> %2 (%3)"), f.before.up, f.after.up, f.up))
          .c_str());
  // A negative elevation means that no PCV value changed. Zero is a real elevation, so the test
  // must not be widened to include it.
  if (f.largestPcvElevation < 0) {
    std::printf("    %s\n", platform::Tr("%1 PCV: unchanged", name).c_str());
    return;
  }
  std::printf("    %s\n", platform::Tr("%1 PCV: largest change at %2 deg: %3 -> %4 mm (%5)", name,
                                       std::to_string(f.largestPcvElevation), Mm(f.pcvBefore),
                                       Mm(f.pcvAfter), SignedMm(f.pcvAfter - f.pcvBefore))
                              .c_str());
}

void PrintText(const std::string& path, const ImportDiff& d) {
  const bool jsim = d.kind == DiffFileKind::kJsim;
  const std::string head =
      jsim ? platform::Tr(
                 "%1: phase-characteristic file against the installed "
                 "phase-characteristic entries",
                 path)
           : platform::Tr("%1: antenna update file against the installed antennas", path);
  std::printf("%s\n", head.c_str());
  // An empty list takes the text without a place for names, giving "added: 0"; two names give
  // "added: 2: A, B".
  const auto counted = [](const char* none, const char* some,
                          const std::vector<std::string>& names) {
    const std::string n = std::to_string(names.size());
    return names.empty() ? platform::Tr(none, n) : platform::Tr(some, n, Names(names));
  };
  std::printf("%s\n", counted(N_("added: %1"), N_("added: %1: %2"), d.added).c_str());
  std::printf("%s\n", counted(N_("removed: %1"), N_("removed: %1: %2"), d.removed).c_str());
  std::printf("%s\n", platform::Tr("changed: %1", std::to_string(d.changed.size())).c_str());
  for (const DiffChange& c : d.changed) {
    std::printf("  %s\n", c.name.c_str());
    // Only a phase-characteristic file has frequencies to compare. The changed text fields below
    // are printed for both kinds of file.
    if (jsim) {
      PrintFrequency("L1", c.l1);
      PrintFrequency("L2", c.l2);
    }
    for (const FieldChange& f : c.fields) {
      std::printf("    %s: \"%s\" -> \"%s\"\n", f.field.c_str(), f.before.c_str(), f.after.c_str());
    }
  }
  std::printf("%s\n", platform::Tr("unchanged: %1", std::to_string(d.unchanged)).c_str());
}

// A number of the JSON; a value without a JSON form (NaN, infinity) as null.
nlohmann::json Number(double v) { return std::isfinite(v) ? nlohmann::json(v) : nullptr; }

nlohmann::json OffsetsJson(const importpcv::Offsets& o) {
  return {{"north", Number(o.north)}, {"east", Number(o.east)}, {"up", Number(o.up)}};
}

// The top-level north, east and up are the changes, while the offsets themselves are under old and
// new. The largestPcvChange key is present in both cases and is null when no PCV value changed, so
// a script can test it without first looking for the key.
nlohmann::json FrequencyJson(const FrequencyChange& f) {
  nlohmann::json largest = nullptr;
  if (f.largestPcvElevation >= 0) {
    largest = {{"elevation", f.largestPcvElevation},
               {"old", Number(f.pcvBefore)},
               {"new", Number(f.pcvAfter)}};
  }
  return {{"maxAbsPcv", Number(f.maxAbsPcv)},
          {"north", Number(f.north)},
          {"east", Number(f.east)},
          {"up", Number(f.up)},
          {"old", OffsetsJson(f.before)},
          {"new", OffsetsJson(f.after)},
          {"largestPcvChange", std::move(largest)}};
}

void PrintJson(const std::string& path, const ImportDiff& d) {
  const bool jsim = d.kind == DiffFileKind::kJsim;
  nlohmann::json changed = nlohmann::json::array();
  for (const DiffChange& c : d.changed) {
    nlohmann::json names = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::array();
    // The same fields are listed twice, in the same order: "fields" holds the bare names,
    // "changes" the names with their old and new values.
    for (const FieldChange& f : c.fields) {
      names.push_back(f.field);
      values.push_back({{"field", f.field}, {"old", f.before}, {"new", f.after}});
    }
    nlohmann::json one = {{"name", c.name}, {"fields", std::move(names)}, {"changes", values}};
    // For an antenna update file the l1 and l2 keys are left out altogether, not set to null.
    if (jsim) {
      one["l1"] = FrequencyJson(c.l1);
      one["l2"] = FrequencyJson(c.l2);
    }
    changed.push_back(std::move(one));
  }
  // This JSON type keeps its keys sorted, so the printed order is alphabetical and not the one
  // written here.
  const nlohmann::json out = {
      {"file", path},         {"kind", jsim ? "jsim" : "update"}, {"added", d.added},
      {"removed", d.removed}, {"changed", std::move(changed)},    {"unchanged", d.unchanged}};
  std::printf("%s\n", out.dump(2).c_str());
}

// Warnings go to stderr so that the JSON on stdout stays parseable.
void PrintWarnings(const std::vector<importpcv::ImportWarning>& warnings) {
  for (const std::string& w : importpcv::ShownWarnings(warnings))
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
}

void RunDiff(CliContext& ctx, const DiffOptions& o) {
  const platform::Result<ImportDiff> d = importpcv::DiffImportFile(o.file, ctx.state);
  if (!d) {
    ctx.Fail(platform::Tr("nothing compared: %1", d.message()));
    return;
  }
  PrintWarnings(d->warnings);
  if (o.json) {
    PrintJson(o.file, *d);
  } else {
    PrintText(o.file, *d);
  }
}

// The antenna named, found among the antennas as the import would leave them (so that an
// antenna the file brings can be drawn too); SIZE_MAX, with the line printed, when none or
// more than one fits.
size_t NamedAntennaAfter(CliContext& ctx, const model::AntennaTables& after, const DiffOptions& o) {
  // NamedAntennas matches in CP932, the encoding of the stored names, so the typed name is
  // converted before the search and the matches are converted back for the message.
  const auto converted = platform::Utf8ToCp932(o.plotName);
  if (!converted) {
    ctx.Fail(
        platform::Tr("diff --plot: the name holds a character that antenna names cannot hold"));
    return SIZE_MAX;
  }
  const std::vector<size_t> found = NamedAntennas(after, *converted);
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    ctx.Fail(
        platform::Tr("diff --plot: no antenna named \"%1\", neither installed nor after the "
                     "import of %2",
                     o.plotName, o.file));
    return SIZE_MAX;
  }
  // Builds the quoted list of candidates: the first name opens with a quote, later ones with a
  // comma before it, giving "A", "B".
  std::string names;
  for (size_t i : found) {
    names += (names.empty() ? "\"" : ", \"") +
             platform::Cp932ToUtf8(model::FieldText(after.antennas[i].rinexName)) + "\"";
  }
  ctx.Fail(platform::Tr("diff --plot: \"%1\" names %2 antennas: %3; give one of these names",
                        o.plotName, std::to_string(found.size()), names));
  return SIZE_MAX;
}

// The checks run before the drawing step, so a file of the wrong kind, an unknown or ambiguous
// name or a missing entry ends the command before the step is started.
void RunDiffPlot(CliContext& ctx, const DiffOptions& o) {
  platform::Result<importpcv::ComparedFile> read = importpcv::ReadComparedFile(o.file);
  if (!read) {
    ctx.Fail(platform::Tr("diff --plot: nothing drawn: %1", read.message()));
    return;
  }
  if (read->kind != DiffFileKind::kJsim) {
    ctx.Fail(
        platform::Tr("diff --plot: %1 is an antenna update file, which holds no phase-centre "
                     "variation; nothing drawn",
                     o.file));
    return;
  }
  // A copy, because the refusal may be added to it while read stays const-like input for
  // TablesAfterImport below.
  std::vector<importpcv::ImportWarning> warnings = read->jsim.warnings;
  if (!read->refusal.empty()) {
    warnings.push_back({importpcv::WarningKind::kOther,
                        0,
                        {},
                        platform::Tr("%1; the import refuses it", read->refusal)});
  }
  PrintWarnings(warnings);
  // The result is a separate set of tables; the installed ones in ctx.state are still needed as
  // the other side of the comparison.
  const model::AntennaTables after = importpcv::TablesAfterImport(read->jsim, ctx.state);
  const size_t antenna = NamedAntennaAfter(ctx, after, o);
  if (antenna == SIZE_MAX) return;
  // The index counts in the tables after the import, not in the installed ones, so it must be used
  // together with after.
  const importpcv::AntennaEntryChange change = importpcv::EntryChangeOf(ctx.state, after, antenna);
  // One missing side is still drawn, as for an antenna that only the file brings; only when both
  // are missing is there nothing to show.
  if (!change.installed && !change.imported) {
    ctx.Fail(
        platform::Tr("diff --plot: antenna \"%1\" has no PCV entry, neither installed nor "
                     "after the import of %2; nothing drawn",
                     change.name, o.file));
    return;
  }
  plot::PcvComparison c;
  c.antenna = change.name;
  // A null pointer stands for a side without an entry. The pointers lead into change, which
  // therefore has to stay alive while the sides are made.
  c.installed = plot::SideOf(change.installed ? &*change.installed : nullptr);
  c.file = plot::SideOf(change.imported ? &*change.imported : nullptr);
  const std::vector<std::string> args =
      plot::ComparisonArguments(c, o.png, plot::kDefaultWidth, plot::kDefaultHeight);
  // The line naming the picture is printed only after the drawing step has reported success.
  if (!RunDrawingStep(ctx, "diff --plot", args, o.png)) return;
  const std::string size =
      std::to_string(plot::kDefaultWidth) + "x" + std::to_string(plot::kDefaultHeight);
  std::printf("%s: %s\n", o.png.c_str(),
              platform::Tr("the PCV of %1 as installed and after the import of %2, %3 pixels",
                           change.name, o.file, size)
                  .c_str());
}

}  // namespace

void AddDiffCommand(CLI::App& app, CliContext& ctx) {
  auto o = std::make_shared<DiffOptions>();
  auto* diff = app.add_subcommand(
      "diff",
      "compare a phase-characteristic file (JSIM_ANT.001) or an antenna update file "
      "(Update.ini) with the installed data: the antennas it adds and no longer holds, the "
      "entries it changes (per frequency the old and new offsets and the elevation where the "
      "PCV changes most, with both values, mm; the text fields with their old and new values) "
      "and how many stay; saves and writes nothing (exit 1 when the file cannot be read; a "
      "file that the import refuses is compared all the same, with a warning saying why)");
  diff->add_option("FILE", o->file, "the JSIM_ANT.001 or Update.ini file")->required();
  auto* json = diff->add_flag("--json", o->json, "print the comparison as JSON, for scripts");
  auto* plotName = diff->add_option(
      "--plot", o->plotName,
      "draw this antenna's L1 and L2 PCV as installed and as the phase-characteristic file "
      "would give it in one picture (named as for plot) instead of comparing");
  auto* png = diff->add_option("--png", o->png, "the PNG file that --plot writes");
  // The parser enforces these pairings: --plot without --png, --png without --plot, or --plot
  // together with --json is a usage error with exit code 2, and the callback does not run.
  plotName->needs(png)->excludes(json);
  png->needs(plotName);
  diff->callback([&ctx, o] {
    if (!ctx.OpenWorkspace()) return;
    // The name is empty when --plot was not given, which selects the comparison.
    if (o->plotName.empty()) {
      RunDiff(ctx, *o);
    } else {
      RunDiffPlot(ctx, *o);
    }
  });
}

}  // namespace cli
