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
#include "plot/ComparisonArguments.h"
#include "plot/PlotArguments.h"

namespace cli {

namespace {

using importpcv::DiffChange;
using importpcv::DiffFileKind;
using importpcv::FieldChange;
using importpcv::FrequencyChange;
using importpcv::ImportDiff;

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
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", mm == 0 ? 0.0 : mm);
  return text;
}

std::string Names(const std::vector<std::string>& names) {
  std::string all;
  for (size_t i = 0; i < names.size(); ++i) all += (i == 0 ? "" : ", ") + names[i];
  return all;
}

// "north 1.00 -> 1.30 (+0.30)"
std::string OffsetText(const char* axis, double before, double after, double change) {
  std::string text = axis;
  text += ' ';
  text += Mm(before);
  text += " -> ";
  text += Mm(after);
  text += " (";
  text += SignedMm(change);
  text += ')';
  return text;
}

void PrintFrequency(const char* name, const FrequencyChange& f) {
  std::printf("    %s offsets (mm): %s, %s, %s\n", name,
              OffsetText("north", f.before.north, f.after.north, f.north).c_str(),
              OffsetText("east", f.before.east, f.after.east, f.east).c_str(),
              OffsetText("up", f.before.up, f.after.up, f.up).c_str());
  if (f.largestPcvElevation < 0) {
    std::printf("    %s PCV: unchanged\n", name);
    return;
  }
  std::printf("    %s PCV: largest change at %d deg: %s -> %s mm (%s)\n", name,
              f.largestPcvElevation, Mm(f.pcvBefore).c_str(), Mm(f.pcvAfter).c_str(),
              SignedMm(f.pcvAfter - f.pcvBefore).c_str());
}

void PrintText(const std::string& path, const ImportDiff& d) {
  const bool jsim = d.kind == DiffFileKind::kJsim;
  std::printf("%s: %s against the installed %s\n", path.c_str(),
              jsim ? "phase-characteristic file" : "antenna update file",
              jsim ? "phase-characteristic entries" : "antennas");
  std::printf("added: %zu%s%s\n", d.added.size(), d.added.empty() ? "" : ": ",
              Names(d.added).c_str());
  std::printf("removed: %zu%s%s\n", d.removed.size(), d.removed.empty() ? "" : ": ",
              Names(d.removed).c_str());
  std::printf("changed: %zu\n", d.changed.size());
  for (const DiffChange& c : d.changed) {
    std::printf("  %s\n", c.name.c_str());
    if (jsim) {
      PrintFrequency("L1", c.l1);
      PrintFrequency("L2", c.l2);
    }
    for (const FieldChange& f : c.fields) {
      std::printf("    %s: \"%s\" -> \"%s\"\n", f.field.c_str(), f.before.c_str(), f.after.c_str());
    }
  }
  std::printf("unchanged: %d\n", d.unchanged);
}

// A number of the JSON; a value without a JSON form (NaN, infinity) as null.
nlohmann::json Number(double v) { return std::isfinite(v) ? nlohmann::json(v) : nullptr; }

nlohmann::json OffsetsJson(const importpcv::Offsets& o) {
  return {{"north", Number(o.north)}, {"east", Number(o.east)}, {"up", Number(o.up)}};
}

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
    for (const FieldChange& f : c.fields) {
      names.push_back(f.field);
      values.push_back({{"field", f.field}, {"old", f.before}, {"new", f.after}});
    }
    nlohmann::json one = {{"name", c.name}, {"fields", std::move(names)}, {"changes", values}};
    if (jsim) {
      one["l1"] = FrequencyJson(c.l1);
      one["l2"] = FrequencyJson(c.l2);
    }
    changed.push_back(std::move(one));
  }
  const nlohmann::json out = {
      {"file", path},         {"kind", jsim ? "jsim" : "update"}, {"added", d.added},
      {"removed", d.removed}, {"changed", std::move(changed)},    {"unchanged", d.unchanged}};
  std::printf("%s\n", out.dump(2).c_str());
}

void PrintWarnings(const std::vector<importpcv::ImportWarning>& warnings) {
  for (const std::string& w : importpcv::ShownWarnings(warnings))
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
}

void RunDiff(CliContext& ctx, const DiffOptions& o) {
  const platform::Result<ImportDiff> d = importpcv::DiffImportFile(o.file, ctx.state);
  if (!d) {
    ctx.Fail("nothing compared: " + d.message());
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
  const auto converted = platform::Utf8ToCp932(o.plotName);
  if (!converted) {
    ctx.Fail("diff --plot: the name holds a character that antenna names cannot hold");
    return SIZE_MAX;
  }
  const std::vector<size_t> found = NamedAntennas(after, *converted);
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    ctx.Fail("diff --plot: no antenna named \"" + o.plotName +
             "\", neither installed nor after "
             "the import of " +
             o.file);
    return SIZE_MAX;
  }
  std::string names;
  for (size_t i : found) {
    names += (names.empty() ? "\"" : ", \"") +
             platform::Cp932ToUtf8(model::FieldText(after.antennas[i].rinexName)) + "\"";
  }
  ctx.Fail("diff --plot: \"" + o.plotName + "\" names " + std::to_string(found.size()) +
           " antennas: " + names + "; give one of these names");
  return SIZE_MAX;
}

void RunDiffPlot(CliContext& ctx, const DiffOptions& o) {
  platform::Result<importpcv::ComparedFile> read = importpcv::ReadComparedFile(o.file);
  if (!read) {
    ctx.Fail("diff --plot: nothing drawn: " + read.message());
    return;
  }
  if (read->kind != DiffFileKind::kJsim) {
    ctx.Fail("diff --plot: " + o.file +
             " is an antenna update file, which holds no phase-centre variation; nothing drawn");
    return;
  }
  std::vector<importpcv::ImportWarning> warnings = read->jsim.warnings;
  if (!read->refusal.empty()) {
    warnings.push_back(
        {importpcv::WarningKind::kOther, 0, {}, read->refusal + "; the import refuses it"});
  }
  PrintWarnings(warnings);
  const model::AntennaTables after = importpcv::TablesAfterImport(read->jsim, ctx.state);
  const size_t antenna = NamedAntennaAfter(ctx, after, o);
  if (antenna == SIZE_MAX) return;
  const importpcv::AntennaEntryChange change = importpcv::EntryChangeOf(ctx.state, after, antenna);
  if (!change.installed && !change.imported) {
    ctx.Fail("diff --plot: antenna \"" + change.name +
             "\" has no PCV entry, neither installed nor after the import of " + o.file +
             "; nothing drawn");
    return;
  }
  plot::PcvComparison c;
  c.antenna = change.name;
  c.installed = plot::SideOf(change.installed ? &*change.installed : nullptr);
  c.file = plot::SideOf(change.imported ? &*change.imported : nullptr);
  const std::vector<std::string> args =
      plot::ComparisonArguments(c, o.png, plot::kDefaultWidth, plot::kDefaultHeight);
  if (!RunDrawingStep(ctx, "diff --plot", args, o.png)) return;
  std::printf("%s: the PCV of %s as installed and after the import of %s, %dx%d pixels\n",
              o.png.c_str(), change.name.c_str(), o.file.c_str(), plot::kDefaultWidth,
              plot::kDefaultHeight);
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
  plotName->needs(png)->excludes(json);
  png->needs(plotName);
  diff->callback([&ctx, o] {
    if (!ctx.OpenWorkspace()) return;
    if (o->plotName.empty()) {
      RunDiff(ctx, *o);
    } else {
      RunDiffPlot(ctx, *o);
    }
  });
}

}  // namespace cli
