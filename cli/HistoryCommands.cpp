// history, undo: the recorded changes of the antenna data and their undo.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "model/AntennaStore.h"
#include "model/History.h"
#include "model/UndoChange.h"
#include "platform/Translate.h"

namespace cli {

namespace {

// Keeps a missing value visible, so that no column of the tab-separated list ends up blank.
std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

// "antenna data / phase-characteristic / antenna update", a dash where none is installed.
std::string VersionsText(const model::DataVersions& v) {
  // With antenna data "7" and the other two versions empty this gives "7 / - / -", so the position
  // still tells which version is meant.
  return OrDash(v.antennaData) + " / " + OrDash(v.jsim) + " / " + OrDash(v.update);
}

// Unlike the printed list, an empty version stays an empty string here; the dash is for people
// reading the table.
nlohmann::json VersionsJson(const model::DataVersions& v) {
  return {{"antennaData", v.antennaData}, {"jsim", v.jsim}, {"update", v.update}};
}

nlohmann::json EntryJson(const model::HistoryEntry& e) {
  // Stays null when the entry read no file, so the key is present in every entry and a reader need
  // not test for it.
  nlohmann::json file = nullptr;
  if (e.file) file = {{"name", e.file->name}, {"size", e.file->size}, {"sha256", e.file->sha256}};
  nlohmann::json undoes = nullptr;
  // An undoes of 0 means the entry undoes nothing and is given as null, not as an entry number.
  if (e.undoes != 0) undoes = e.undoes;
  return {{"number", e.number},
          {"when", e.when},
          {"command", e.command},
          {"file", file},
          {"before", VersionsJson(e.before)},
          {"after", VersionsJson(e.after)},
          {"undoes", undoes},
          {"undoable", e.undoable}};
}

// Writes one header line and then one tab-separated line per entry, in the order given; an empty
// history still prints the header.
void PrintEntries(const std::vector<model::HistoryEntry>& entries) {
  std::printf(
      "number\twhen\tcommand\tfile\tsize\tsha256\tversions before -> after "
      "(antenna data / phase-characteristic / antenna update)\n");
  for (const model::HistoryEntry& e : entries) {
    const std::string name = e.file ? e.file->name : "-";
    const std::string size = e.file ? std::to_string(e.file->size) : "-";
    // The checksum can be empty even when a file was recorded, so it needs the dash in both cases,
    // unlike name and size.
    const std::string sha = e.file ? OrDash(e.file->sha256) : "-";
    std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%s -> %s\n", static_cast<long long>(e.number),
                e.when.c_str(), e.command.c_str(), name.c_str(), size.c_str(), sha.c_str(),
                VersionsText(e.before).c_str(), VersionsText(e.after).c_str());
  }
}

}  // namespace

void AddHistoryCommands(CLI::App& app, CliContext& ctx) {
  // The flag is bound now but read when the callback runs, after this function has returned; the
  // callback's copy of the pointer keeps the value alive until then.
  auto json = std::make_shared<bool>(false);
  auto* history = app.add_subcommand(
      "history",
      "list the recorded changes of the antenna data, oldest first: number, when (UTC), "
      "command, the file it read (name, size, SHA-256) and the data versions before and after; "
      "the last 50 are kept unless AntCorrCfg.ini [History] Keep gives another number");
  history->add_flag("--json", *json,
                    "give {\"keep\", \"entries\": [{\"number\", \"when\", \"command\", \"file\", "
                    "\"before\", \"after\", \"undoes\", \"undoable\"}]}");
  history->callback([&ctx, json] {
    if (!ctx.OpenWorkspace()) return;
    const platform::Result<std::vector<model::HistoryEntry>> entries =
        model::ReadHistory(model::WorkingStorePath(ctx.state.ws));
    if (!entries) {
      ctx.Fail(platform::Tr("history: %1", entries.message()));
      return;
    }
    if (!*json) {
      PrintEntries(*entries);
      return;
    }
    // Started explicitly as an array: a default json value is null, and an empty history would
    // then print null instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (const model::HistoryEntry& e : *entries) list.push_back(EntryJson(e));
    // Each inner brace is a pair that starts with a string, which makes nlohmann build an object
    // here and not a nested array.
    const nlohmann::json out = {{"keep", model::ReadHistoryKeep(ctx.state.ws)}, {"entries", list}};
    std::printf("%s\n", out.dump(2).c_str());
  });

  auto number = std::make_shared<int64_t>(0);
  auto* undo = app.add_subcommand(
      "undo",
      "give the antenna data back as they were before history entry N (default: the last) and "
      "record that as an entry of its own, which can be undone in turn; afterwards an export "
      "is due. Refused, changing nothing, unless the data are still as entry N left them (N is "
      "the last entry, or every change after it was undone), and when N is no longer kept");
  // The check refuses 0 and negative numbers while parsing, before the workspace is opened.
  undo->add_option("N", *number, "the entry's number, as history lists it")
      ->check(CLI::PositiveNumber);
  undo->callback([&ctx, number, undo] {
    if (!ctx.OpenWorkspaceForChange()) return;
    // Left empty, this asks UndoChange for the last entry. Whether N was given is taken from the
    // option's count, because the initial 0 in number is no entry to ask for.
    std::optional<int64_t> which;
    if (undo->count("N") > 0) which = *number;
    const platform::Result<model::UndoOutcome, model::UndoFault> r =
        model::UndoChange(ctx.state, which);
    if (!r) {
      ctx.Fail(r.message());
      return;
    }
    std::printf("%s\n", platform::Tr("undid entry %1: the antenna data are as they were before it "
                                     "(recorded as entry %2); an export is due: antcorrcfg export",
                                     std::to_string(r->undone), std::to_string(r->recorded))
                            .c_str());
  });
}

}  // namespace cli
