// list, show, versions, restore: the antenna tables of the workspace.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliContext.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"

namespace cli {

namespace {

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }
template <size_t N>
std::string Utf8(const char (&field)[N]) {
  return Utf8(model::FieldText(field));
}

// What each slot kind holds, for the versions listing.
const char* SlotLabel(int kind) {
  switch (kind) {
    case 1:
      return "antenna data";
    case 3:
      return "phase-characteristic data (JSIM_ANT.001)";
    case 4:
      return "antenna update data (Update.ini)";
    case 5:
      return "vendor receiver.ini";
    case 6:
      return "vendor antenna.ini";
    case 7:
      return "custom antenna.ini";
    case 8:
      return "PCV import mark";
    case 9:
      return "PCV export mark";
    default:
      return nullptr;
  }
}

void PrintAntenna(const model::AntennaRecord& a) {
  const auto line = [](const char* label, const std::string& value) {
    std::printf("%-22s %s\n", label, value.c_str());
  };
  line("type", std::to_string(a.type));
  line("RINEX name", Utf8(a.rinexName));
  line("detailed name", Utf8(a.detailName));
  line("product name", Utf8(a.name));
  line("section", Utf8(a.sectionName));
  line("DC name", Utf8(a.dcName));
  line("manufacturer", Utf8(a.manufacturer));
  line("class", Utf8(a.className));
  line("part number", Utf8(a.partNumber));
  line("character code", Utf8(a.charCode));
  line("DCID", std::to_string(a.dcId));
  line("default table", Utf8(a.defaultTable) + " " + Utf8(a.defaultTableVersion));
  line("NGS table", Utf8(a.ngsTable) + " " + Utf8(a.ngsTableVersion));
  line("IFE table", Utf8(a.ifeTable) + " " + Utf8(a.ifeTableVersion));
  line("PCV table", Utf8(a.pcvTable) + " " + Utf8(a.pcvVersion));
  line("PCV registered", std::to_string(a.pcvRegistered));
  line("frequencies", std::to_string(a.freq));
  line("graphics file", Utf8(a.graphicsFile));
  line("standard position", std::to_string(a.standardPosition));
  const int count = a.positionCount < 5 ? a.positionCount : 5;
  for (int i = 0; i < count; ++i) {
    const model::MeasurePosition p = a.positions[i];
    char buf[160];
    std::snprintf(buf, sizeof buf, "radius %.4f m, height %.4f m, slope %.4f m  %s", p.radius,
                  p.height, p.slope, Utf8(p.name).c_str());
    line(("position " + std::to_string(i)).c_str(), buf);
  }
}

// The list: a header row and one row per antenna, in table order, the columns padded so that
// they line up under the header. A CP932 text takes one display column per byte (its
// double-byte characters are the full-width ones), so widths are counted on the CP932 bytes.
void PrintAntennaList(const std::vector<model::AntennaRecord>& antennas) {
  using Row = std::array<std::string, 4>;  // CP932 cells: type, RINEX name, manufacturer, PCV
  std::vector<Row> rows;
  rows.reserve(antennas.size() + 1);
  rows.push_back({"type", "RINEX name", "manufacturer", "PCV version"});
  for (const model::AntennaRecord& a : antennas) {
    rows.push_back({std::to_string(a.type), std::string(model::FieldText(a.rinexName)),
                    std::string(model::FieldText(a.manufacturer)),
                    std::string(model::FieldText(a.pcvVersion))});
  }
  std::array<size_t, 4> width{};
  for (const Row& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  for (const Row& row : rows) {
    // The type is a number: right-aligned like one.
    std::string line(width[0] - row[0].size(), ' ');
    line += row[0];
    for (size_t c = 1; c < row.size(); ++c) {
      line += "  ";
      line += Utf8(row[c]);
      if (c + 1 < row.size()) line.append(width[c] - row[c].size(), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  }
}

// The words of a name, split at blanks (a blank is never the second byte of a CP932
// character).
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// Where the radome begins in a RINEX name: the model fills the first 16 characters (padded
// with blanks), the radome the last 4.
constexpr size_t kRadomeColumn = 16;

}  // namespace

// The indexes of the antennas that a name typed by the user names, given in CP932. The exact
// name (its first 20 characters, as every match compares them) wins; else the name compared
// word by word, so that the blanks between model and radome need not be counted; else the
// model alone, for names whose last word stands in the radome's columns. Empty when none
// fits; more than one when the name is ambiguous.
std::vector<size_t> NamedAntennas(const model::AntennaTables& tables, std::string_view cp932) {
  char key[25] = {};
  model::SetFieldText(key, cp932);
  const int exact = tables.FindAntenna(key);
  if (exact >= 0) return {static_cast<size_t>(exact)};

  const std::vector<std::string_view> wanted = Words(cp932);
  if (wanted.empty()) return {};
  std::vector<size_t> whole;
  std::vector<size_t> byModel;
  for (size_t i = 0; i < tables.antennas.size(); ++i) {
    const std::string_view name = model::FieldText(tables.antennas[i].rinexName, 20);
    std::vector<std::string_view> words = Words(name);
    if (words == wanted) {
      whole.push_back(i);
    } else if (words.size() > 1 &&
               static_cast<size_t>(words.back().data() - name.data()) >= kRadomeColumn) {
      words.pop_back();
      if (words == wanted) byModel.push_back(i);
    }
  }
  return whole.empty() ? byModel : whole;
}

void AddTableCommands(CLI::App& app, CliContext& ctx) {
  app.add_subcommand("list", "list the antennas: type, RINEX name, manufacturer, PCV version")
      ->callback([&ctx] {
        if (!ctx.OpenWorkspace()) return;
        PrintAntennaList(ctx.state.antennas);
      });

  auto* show = app.add_subcommand("show", "show one antenna by its RINEX name or its model name");
  auto name = std::make_shared<std::string>();
  show->add_option("NAME", *name,
                   "the antenna's RINEX name (compared on 20 characters), the name with its "
                   "radome after one blank, or the model name alone when it names one antenna")
      ->required();
  show->callback([&ctx, name] {
    if (!ctx.OpenWorkspace()) return;
    const auto converted = platform::Utf8ToCp932(*name);
    if (!converted) {
      ctx.Fail(platform::Tr("show: the name holds a character that antenna names cannot hold"));
      return;
    }
    const std::string& cp932 = *converted;
    const std::vector<size_t> found = NamedAntennas(ctx.state, cp932);
    if (found.empty()) {
      ctx.Fail(platform::Tr("show: no antenna named \"%1\"", *name));
      return;
    }
    if (found.size() > 1) {
      std::string names;
      for (size_t i : found) {
        names += (names.empty() ? "\"" : ", \"") + Utf8(ctx.state.antennas[i].rinexName) + "\"";
      }
      ctx.Fail(platform::Tr("show: \"%1\" names %2 antennas: %3; give one of these names", *name,
                            std::to_string(found.size()), names));
      return;
    }
    PrintAntenna(ctx.state.antennas[found.front()]);
  });

  app.add_subcommand("versions", "list the installed data versions and marks")->callback([&ctx] {
    if (!ctx.OpenWorkspace()) return;
    for (int kind = 1; kind <= model::kSlotCount; ++kind) {
      const char* label = SlotLabel(kind);
      if (!label) continue;
      const model::VersionSlot& s = ctx.state.Slot(kind);
      std::string version = Utf8(s.version);
      if (kind == model::kSlotJsim && s.version[6] != 0) {
        version += " issued " + Utf8(model::FieldText(s.version + 6, 9));
      }
      std::printf("%d\t%-42s\t%s\t%s\n", kind, label, version.empty() ? "-" : version.c_str(),
                  Utf8(s.name).c_str());
    }
  });

  app.add_subcommand("restore", "reset the antenna data to the data as installed")
      ->callback([&ctx] {
        if (!ctx.OpenWorkspaceForRestore()) return;
        const platform::Result<model::RestoreOutcome, model::SaveFault> r =
            model::RestoreStore(ctx.state);
        // Nothing left unsaved: the store was restored, even when the version file then failed.
        if (!r && ctx.state.dirty != 0) {
          ctx.Fail(platform::Tr("restore failed: %1", r.message()));
          return;
        }
        std::printf("%s\n", platform::Tr("restored %1 antennas from %2",
                                         std::to_string(ctx.state.antennas.size()),
                                         model::PristineStorePath(ctx.state.ws))
                                .c_str());
        if (!r) {
          ctx.Fail(r.message());
        } else if (!r->strNote.empty()) {
          // What became of a working store that could not be loaded, and where it was kept.
          std::printf("%s\n", r->strNote.c_str());
        }
      });
}

}  // namespace cli
