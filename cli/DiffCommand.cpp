// diff: what importing a phase-characteristic file or an antenna update file would change in
// the installed data, read without taking the lock and without writing anything.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/CliContext.h"
#include "importpcv/ImportDiff.h"

namespace cli {

namespace {

using importpcv::DiffChange;
using importpcv::DiffFileKind;
using importpcv::FrequencyChange;
using importpcv::ImportDiff;

void PrintText(const std::string& path, const ImportDiff& d) {
  for (const std::string& line : importpcv::DiffSummaryLines(path, d))
    std::printf("%s\n", line.c_str());
}

nlohmann::json FrequencyJson(const FrequencyChange& f) {
  return {{"maxAbsPcv", f.maxAbsPcv}, {"north", f.north}, {"east", f.east}, {"up", f.up}};
}

void PrintJson(const std::string& path, const ImportDiff& d) {
  const bool jsim = d.kind == DiffFileKind::kJsim;
  nlohmann::json changed = nlohmann::json::array();
  for (const DiffChange& c : d.changed) {
    nlohmann::json one = {{"name", c.name}, {"fields", c.fields}};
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

}  // namespace

void AddDiffCommand(CLI::App& app, CliContext& ctx) {
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  auto* diff = app.add_subcommand(
      "diff",
      "compare a phase-characteristic file (JSIM_ANT.001) or an antenna update file "
      "(Update.ini) with the installed data: the antennas it adds and no longer holds, the "
      "entries it changes (largest PCV change and offset changes per frequency, mm) and how "
      "many stay; saves and writes nothing (exit 1 when the file cannot be read; a file that "
      "the import refuses is compared all the same, with a warning saying why)");
  diff->add_option("FILE", *file, "the JSIM_ANT.001 or Update.ini file")->required();
  diff->add_flag("--json", *json, "print the comparison as JSON, for scripts");
  diff->callback([&ctx, file, json] {
    if (!ctx.OpenWorkspace()) return;
    const platform::Result<ImportDiff> d = importpcv::DiffImportFile(*file, ctx.state);
    if (!d) {
      ctx.Fail("nothing compared: " + d.message());
      return;
    }
    for (const std::string& w : importpcv::ShownWarnings(d->warnings))
      std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
    if (*json) {
      PrintJson(*file, *d);
    } else {
      PrintText(*file, *d);
    }
  });
}

}  // namespace cli
